// Draws a sample screen of the interface toolkit (outlined title, a panel of rich text,
// buttons in their looks, a slider, tabs, toggles, a progress bar, a picture from a CPU image
// and a dialogue box halfway through its typing) and saves it as a PNG.
// Run with SDL_VIDEODRIVER=offscreen to draw without a display.
//   ui_demo [out.png]

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/ui/gl/ui_gl.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"
#include "engine/ui/utf8.h"

namespace {

using namespace lum;
namespace th = lum::theme;

constexpr int W = 1280, H = 720;

// Stands in for the 3D world behind the interface: sky, sea and hills.
struct Backdrop : Screen {
  Backdrop() : Screen("Backdrop", 0) {}
  void draw(UiFrame& f) override {
    ImDrawList* dl = f.draw_list();
    // Without the soft fill edge the hill strips meet without seams.
    const ImDrawListFlags flags = dl->Flags;
    dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 430), IM_COL32(70, 120, 190, 255), IM_COL32(70, 120, 190, 255),
                                IM_COL32(235, 190, 150, 255), IM_COL32(235, 190, 150, 255));
    dl->AddRectFilledMultiColor(ImVec2(0, 430), ImVec2(W, H), IM_COL32(40, 95, 120, 255), IM_COL32(40, 95, 120, 255),
                                IM_COL32(20, 55, 75, 255), IM_COL32(20, 55, 75, 255));
    for (int i = 0; i < 3; ++i) {
      ImVec2 pts[40];
      for (int k = 0; k < 38; ++k) {
        float x = float(k) / 37.0f * W;
        pts[k] = ImVec2(x, 400.0f + 30.0f * float(i) - 40.0f * std::sin(x * 0.006f + float(i) * 1.7f) -
                               20.0f * std::sin(x * 0.017f + float(i)));
      }
      pts[38] = ImVec2(W, 470);
      pts[39] = ImVec2(0, 470);
      const ImU32 c = IM_COL32(60 - i * 12, 100 - i * 15, 55 - i * 10, 255);
      for (int k = 0; k < 37; ++k) {
        ImVec2 q[4] = {pts[k], pts[k + 1], ImVec2(pts[k + 1].x, 470), ImVec2(pts[k].x, 470)};
        dl->AddConvexPolyFilled(q, 4, c);
      }
    }
    dl->Flags = flags;
  }
};

struct Demo : Screen {
  std::shared_ptr<Texture> picture;
  int tab = 0;
  float sens = 0.0028f;
  bool run = true, click = false;
  Demo() : Screen("Demo", layers::MAIN, 0) {
    auto img = std::make_shared<Image>(160, 160);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        const float d = std::hypot(float(x) - 80.0f, float(y) - 86.0f);
        const float land = d < 58.0f + 10.0f * std::sin(float(x) * 0.15f) * std::cos(float(y) * 0.11f) ? 1.0f : 0.0f;
        img->set_pixel(x, y, land > 0 ? Color(0.55f + 0.002f * float(y), 0.6f, 0.35f, 1) : Color(0.2f, 0.42f, 0.62f, 1));
      }
    picture = std::make_shared<Texture>(img);
  }

  void draw(UiFrame& f) override {
    // Title with a thick outline and a subtitle with a thin one.
    th::LabelOpts title;
    title.size = 80;
    title.color = th::GOLD;
    title.align = TextAlign::Center;
    title.style = FontStyle::Bold;
    title.outline = 5.0f;
    th::label(f, "Lumarel", {{0, 14}, {float(W), 0}}, title);
    th::LabelOpts sub;
    sub.size = 22;
    sub.align = TextAlign::Center;
    sub.style = FontStyle::Italic;
    th::label(f, "Uma jornada pelas histórias da Bíblia, do Éden à Galileia", {{0, 112}, {float(W), 0}}, sub);

    const Rect panel{{150, 150}, {980, 414}};
    f.begin_area("panel", panel);
    th::panel(f, panel);
    const Rect in = th::panel_style().content(panel);

    th::tabs(f, "tabs", {"Missões", "Ensinamentos", "Controles"}, tab, {in.pos, {560, 40}});

    // Rich text: a narration line, a speaker and an accented line with the marks.
    TextStyle narr;
    narr.color = Color(0.82f, 0.8f, 0.76f, 1);
    narr.italic = true;
    TextStyle name;
    name.color = th::GOLD;
    name.bold = true;
    TextStyle hero;
    hero.color = Color(0.98f, 0.86f, 0.66f, 1);
    TextStyle god;
    god.color = Color(0.85f, 0.9f, 1.0f, 1);
    TextStyle parch;
    parch.color = th::PARCH;
    std::vector<TextSpan> spans{
        {"O vento sopra sobre o mar da Galileia, e as redes voltam vazias mais uma vez.\n", narr},
        {"Pedro: ", name},
        {"Não há ação sem coração — ✔ ✦ ➜\n", hero},
        {"Voz do céu: ", name},
        {"“Lançai as redes do lado direito do barco” → ", god},
        {"[J] Diário • [M] Mapa … ", parch},
        {"fé", TextStyle{th::GOLD, true, false, 0}},
        {", compaixão e sabedoria.", parch}};
    RichLayout rich = layout_rich(f.fonts(), spans, 24, 700);
    draw_rich(f.draw_list(), f.fonts(), rich, in.pos + vec2(0, 54), f.alpha(), std::string::npos,
              th::TEXT_OUTLINE, 1.2f);

    th::image(f, picture, {{in.end().x - 170, in.pos.y}, {170, 170}});
    ImDrawList* dl = f.draw_list();
    dl->AddRect(ImVec2(in.end().x - 170, in.pos.y), ImVec2(in.end().x, in.pos.y + 170),
                ImGui::ColorConvertFloat4ToU32(ImVec4(th::GOLD.r, th::GOLD.g, th::GOLD.b, 1)), 0, 0, 2);

    // Buttons in each look.
    float x = in.pos.x, y = in.pos.y + 222;
    const char* labels[] = {"Normal", "Passar o mouse", "Pressionado", "Com foco", "Desativado"};
    for (int i = 0; i < 5; ++i) {
      th::ButtonOpts o;
      o.toggled = i == 2;
      o.focused = i == 3;
      o.disabled = i == 4;
      th::button(f, labels[i], {{x, y}, {178, 46}}, o);
      x += 190;
    }

    y += 66;
    th::LabelOpts small;
    small.size = 18;
    th::label(f, "Sensibilidade do mouse", {{in.pos.x, y}, {0, 0}}, small);
    th::slider(f, "sens", sens, 0.0008f, 0.006f, 0.0001f, {{in.pos.x, y + 26}, {360, 28}});
    th::toggle(f, "Correr sempre (tecla R)", run, {{in.pos.x + 420, y}, {360, 32}});
    th::toggle(f, "Andar clicando com o mouse", click, {{in.pos.x + 420, y + 36}, {360, 32}});
    y += 76;
    th::progress_bar(f, {{in.pos.x, y}, {560, 22}}, 0.62f);
    th::label(f, "Preparando...", {{in.pos.x + 580, y - 1}, {0, 0}}, small);
    f.end_area();

    // A dialogue box caught in the middle of its typing.
    const Rect box{{240, 580}, {800, 118}};
    f.begin_area("dialogue", box);
    th::panel(f, box, th::style(th::DARK, th::GOLD, 12, 2.5f, 18));
    th::LabelOpts nm;
    nm.size = 22;
    nm.color = th::GOLD;
    nm.style = FontStyle::Bold;
    th::label(f, "André", {box.pos + vec2(20, 10), {0, 0}}, nm);
    std::vector<TextSpan> line{{"Mestre, trabalhamos a noite inteira e não pescamos nada; mas, porque o senhor está "
                                "dizendo, vou lançar as redes.",
                                TextStyle{th::PARCH, false, false, 0}}};
    RichLayout typed = layout_rich(f.fonts(), line, 22, 760);
    draw_rich(f.draw_list(), f.fonts(), typed, box.pos + vec2(20, 42), f.alpha(), typed.total_cps * 6 / 10,
              th::TEXT_OUTLINE, 1.2f);
    f.end_area();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "ui_demo.png";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "ui_demo: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* win = SDL_CreateWindow("ui_demo", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "ui_demo: no GL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  int ok = 1;
  {
    SceneTree tree;
    Input input;
    input.set_window_size({float(W), float(H)});
    input.attach(tree);
    Ui ui;
    ui.attach(tree, input, 20);
    tree.root()->add<Backdrop>();
    tree.root()->add<Demo>();
    UiGlRenderer renderer;
    if (renderer.ok()) {
      // Frames to settle, then the pointer rests on the second button for its hover look.
      for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
      if (auto r = ui.control_rect("Passar o mouse")) input.post(InputEvent::mouse_motion(r->center(), vec2(0)));
      for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      renderer.render(ui, W, H);
      glFinish();
      Image img(W, H);
      std::vector<std::uint8_t> px(std::size_t(W) * H * 4);
      glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      for (int yy = 0; yy < H; ++yy)
        std::copy_n(&px[std::size_t(H - 1 - yy) * W * 4], W * 4, &img.data()[std::size_t(yy) * W * 4]);
      for (std::size_t i = 3; i < img.data().size(); i += 4) img.data()[i] = 255;
      ok = img.save_png(out) ? 0 : 1;
      std::printf("ui_demo: %s %s\n", ok == 0 ? "wrote" : "could not write", out.c_str());
    } else {
      std::fprintf(stderr, "ui_demo: the interface shader did not build\n");
    }
  }
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return ok;
}
