// Draws a sample screen of the interface toolkit (outlined title, a panel of rich text,
// buttons in their looks, a slider, tabs, toggles, a progress bar, a picture from a CPU image
// and a dialogue box halfway through its typing) over a small 3D scene, and saves it as a PNG.
// The 3D pass runs at a render scale below 1, the interface at full size, as in the game.
// Draws offscreen (no display needed).
//   ui_demo [out.png] [render scale, default 0.75] [main | lists | tip]
// "lists" shows an open option list, a scrolled item list and quiz answers (wrapped, settled
// in green and red); "tip" the same screen with a tooltip.

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>
#include <imgui.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/render_server.h"
#include "engine/render/visual.h"
#include "engine/ui/gl/ui_gl.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"
#include "engine/ui/utf8.h"
#include "ui/ui_theme.h"

namespace {

using namespace lum;
namespace th = lum::theme;

// The program builds one scene tree holding both the 3D world and a single interface screen, steps
// it a few fixed frames so that controls get their places, feeds it a pointer position, then
// renders once and saves. The screens redraw everything from their fields on each draw, and main
// finds controls by the text or id given in those draws, so the strings in both places must match.
// W and H size the window, the pointer space, the render and the centred titles alike, which keeps
// one coordinate system throughout.
constexpr int W = 1280, H = 720;

// The world behind the interface: sea, a shore with hills, a few houses and a boat.
void build_world(Node3D* root) {
  auto* env_node = root->add<WorldEnvironment>();
  Environment& env = *env_node->environment;
  env.sky_top_color = Color(0.27f, 0.47f, 0.78f, 1);
  env.sky_horizon_color = Color(0.93f, 0.76f, 0.6f, 1);
  env.fog_enabled = true;
  env.fog_density = 0.0015f;
  env.fog_aerial_perspective = 0.6f;
  auto* sun = root->add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(vec3(-35, 150, 0));
  sun->shadow_enabled = true;
  sun->color = Color(1.0f, 0.93f, 0.82f, 1);
  auto* cam = root->add<Camera3D>("Camera");
  cam->make_current();
  cam->set_position(vec3(0, 6, 24));
  cam->look_at(vec3(0, 4, 0));

  // Each call makes a new Material, so tinting one mesh leaves the others alone.
  auto mat = [](Color c) {
    auto m = std::make_shared<Material>();
    m->albedo = c;
    return m;
  };
  // The meshes are unit-sized and take their real size from scale, except the sea, which is built
  // at full size. The yaw goes to set_rotation, not to the degrees call used for the sun, so 0.3
  // is in radians.
  auto add = [&](const char* name, std::shared_ptr<Mesh> mesh, Color c, vec3 pos, vec3 scale, float yaw = 0.0f) {
    auto* mi = root->add<MeshInstance3D>(name, std::move(mesh));
    mi->material_override = mat(c);
    mi->set_position(pos);
    mi->set_scale(scale);
    mi->set_rotation(vec3(0, yaw, 0));
    return mi;
  };
  add("Sea", make_plane_mesh(vec2(600.0f), 4), Color(0.16f, 0.38f, 0.5f, 1), vec3(0, 0, 0), vec3(1));
  const vec3 hills[] = {{-60, 0, -80}, {-20, 0, -95}, {25, 0, -85}, {70, 0, -90}, {-95, 0, -60}, {110, 0, -70}};
  for (int i = 0; i < 6; ++i) {
    // The size cycles through 22, 28 and 34. With i = 2 the scale is 47.6 by 15.3 by 34, and since
    // the centre sits at sea height only the upper half shows as a low hill.
    const float r = 22.0f + 6.0f * float(i % 3);
    add("Hill", make_sphere_mesh(1.0f, 24, 12), Color(0.36f + 0.03f * float(i % 2), 0.48f, 0.26f, 1), hills[i],
        vec3(r * 1.4f, r * 0.45f, r));
  }
  // Centred at 0.1 and 0.6 thick, the shore tops out at 0.4, just above the sea at 0. It covers z
  // from -55 to -25, which holds both rows of houses.
  add("Shore", make_box_mesh(vec3(1)), Color(0.78f, 0.7f, 0.5f, 1), vec3(0, 0.1f, -40), vec3(260, 0.6f, 30));
  // Houses on both sides of the shore, where the panels leave the view open.
  for (int i = 0; i < 8; ++i) {
    // The first four houses start at x = -52 and the last four at 34, 5.5 apart, so i = 5 stands
    // at 39.5. Their base is at 1.6 - 1.5 = 0.1, sunk into the shore so no gap shows.
    const float x = (i < 4 ? -52.0f : 34.0f) + 5.5f * float(i % 4);
    add("House", make_box_mesh(vec3(1)), Color(0.86f, 0.8f, 0.68f, 1), vec3(x, 1.6f, -30.0f - float(i % 2) * 5),
        vec3(4, 3, 4), 0.3f * float(i));
  }
  add("Boat", make_box_mesh(vec3(1)), Color(0.45f, 0.3f, 0.18f, 1), vec3(-14, 0.3f, 11), vec3(5, 0.8f, 1.8f), 0.4f);
  // Only the height is scaled, which keeps the mast thin. It runs from 0.6 to 5.0 and so starts
  // slightly inside the hull, whose top is at 0.7.
  add("Mast", make_cylinder_mesh(0.08f, 0.08f, 1.0f), Color(0.4f, 0.28f, 0.16f, 1), vec3(-14, 2.8f, 11),
      vec3(1, 4.4f, 1));
}

struct Demo : Screen {
  std::shared_ptr<Texture> picture;
  int tab = 0;
  // Must lie within the slider's range in draw, 0.0008 to 0.006. This start value is 0.0020 above
  // the minimum, which puts the knob about 38% along.
  float sens = 0.0028f;
  bool run = true, click = false;
  Demo() : Screen("Demo", layers::MAIN, 0) {
    auto img = std::make_shared<Image>(160, 160);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        // An island off the centre of the picture: the sine and cosine move its edge between 48
        // and 68 pixels from (80, 86). The corner (0, 0) is about 117 away and so is sea.
        const float d = std::hypot(float(x) - 80.0f, float(y) - 86.0f);
        const float land = d < 58.0f + 10.0f * std::sin(float(x) * 0.15f) * std::cos(float(y) * 0.11f) ? 1.0f : 0.0f;
        img->set_pixel(x, y, land > 0 ? Color(0.55f + 0.002f * float(y), 0.6f, 0.35f, 1) : Color(0.2f, 0.42f, 0.62f, 1));
      }
    // Made once here and kept, so draw can show the same texture every frame without building the
    // image again.
    picture = std::make_shared<Texture>(img);
  }

  // Calls paint in order, so each panel comes before what lies on it. Every begin_area needs its
  // end_area before the next area starts. Positions stay in window coordinates inside an area,
  // which is why they are all derived from the panel's own rect.
  void draw(UiFrame& f) override {
    // Title with a thick outline and a subtitle with a thin one.
    th::LabelOpts title;
    title.size = 80;
    title.color = gui::GOLD;
    title.align = TextAlign::Center;
    title.style = FontStyle::Bold;
    title.outline = 5.0f;
    // Centring needs the rect's width, so the whole window width is passed. The labels below that
    // set no alignment pass a zero size and use only the position.
    th::label(f, "Lumarel", {{0, 14}, {float(W), 0}}, title);
    th::LabelOpts sub;
    sub.size = 22;
    sub.align = TextAlign::Center;
    sub.style = FontStyle::Italic;
    th::label(f, "Uma jornada pelas histórias da Bíblia, do Éden à Galileia", {{0, 112}, {float(W), 0}}, sub);

    const Rect panel{{150, 150}, {980, 414}};
    f.begin_area("panel", panel);
    th::panel(f, panel);
    // Everything in the panel is placed from this inner rect, so a change to the style's padding
    // moves the contents together.
    const Rect in = gui::panel_style().content(panel);

    th::tabs(f, "tabs", {"Missões", "Ensinamentos", "Controles"}, tab, {in.pos, {560, 40}});

    // Rich text: a narration line, a speaker and an accented line with the marks.
    TextStyle narr;
    narr.color = Color(0.82f, 0.8f, 0.76f, 1);
    narr.italic = true;
    TextStyle name;
    name.color = gui::GOLD;
    name.bold = true;
    TextStyle hero;
    hero.color = Color(0.98f, 0.86f, 0.66f, 1);
    TextStyle god;
    god.color = Color(0.85f, 0.9f, 1.0f, 1);
    TextStyle parch;
    parch.color = gui::PARCH;
    std::vector<TextSpan> spans{
        {"O vento sopra sobre o mar da Galileia, e as redes voltam vazias mais uma vez.\n", narr},
        {"Pedro: ", name},
        {"Não há ação sem coração — ✔ ✦ ➜\n", hero},
        {"Voz do céu: ", name},
        {"“Lançai as redes do lado direito do barco” → ", god},
        {"[J] Diário • [M] Mapa … ", parch},
        {"fé", TextStyle{gui::GOLD, true, false, 0}},
        {", compaixão e sabedoria.", parch}};
    // The wrap width keeps the text clear of the picture on the right: 700 + 170 = 870 of the
    // panel's 980, leaving 110 for the padding and the gap.
    RichLayout rich = layout_rich(f.fonts(), spans, 24, 700);
    // npos as the character limit draws the whole text; the dialogue box below passes a real count
    // instead.
    draw_rich(f.draw_list(), f.fonts(), rich, in.pos + vec2(0, 54), f.alpha(), std::string::npos,
              gui::TEXT_OUTLINE, 1.2f);

    th::image(f, picture, {{in.end().x - 170, in.pos.y}, {170, 170}});
    ImDrawList* dl = f.draw_list();
    dl->AddRect(ImVec2(in.end().x - 170, in.pos.y), ImVec2(in.end().x, in.pos.y + 170),
                ImGui::ColorConvertFloat4ToU32(ImVec4(gui::GOLD.r, gui::GOLD.g, gui::GOLD.b, 1)), 0, 0, 2);
    // On the map: a tracked target's star over its disc, and the hero's arrow.
    const vec2 target(in.end().x - 60, in.pos.y + 60), me(in.end().x - 110, in.pos.y + 110);
    // Drawn before the star so that it lies underneath, at about a third of full opacity (90 of
    // 255).
    dl->AddCircleFilled(ImVec2(target.x, target.y), 10, IM_COL32(245, 205, 105, 90), 24);
    std::vector<vec2> star;
    for (int k = 0; k < 10; ++k) {
      // Ten points, 36 degrees apart, alternate between radius 9 and 4.05 to make five tips. Since
      // y grows downward, -cos puts the first tip at the top, (0, -9); the next point is the inner
      // one near (2.4, -3.3).
      const float a = float(k) * float(TAU) / 10.0f, r = k % 2 == 0 ? 9.0f : 9.0f * 0.45f;
      star.push_back(target + vec2(std::sin(a), -std::cos(a)) * r);
    }
    th::fill_polygon(dl, star, gui::GOLD, gui::TEXT_OUTLINE, 1.0f);
    // The point at (0, 3) notches the arrow's tail. Both this shape and the star are concave, so
    // they need a fill that can handle that, which ImGui's convex polygon fill does not.
    th::fill_polygon(dl, {me + vec2(0, -9), me + vec2(7, 7), me + vec2(0, 3), me + vec2(-7, 7)},
                     Color(1, 1, 1, 1), gui::TEXT_OUTLINE, 1.5f);

    // Buttons in each look.
    float x = in.pos.x, y = in.pos.y + 222;
    // main looks up "Passar o mouse" by this exact text to rest the pointer on it. If the two
    // differ, the lookup finds nothing and the button is drawn without its hover look, with no
    // error.
    const char* labels[] = {"Normal", "Passar o mouse", "Pressionado", "Com foco", "Desativado"};
    // The first two buttons get the same options; the second differs only through the pointer. At
    // 178 wide and 190 apart, the five take 4 * 190 + 178 = 938 of the panel's 980.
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
    th::panel(f, box, th::style(gui::DARK, gui::GOLD, 12, 2.5f, 18));
    th::LabelOpts nm;
    nm.size = 22;
    nm.color = gui::GOLD;
    nm.style = FontStyle::Bold;
    th::label(f, "André", {box.pos + vec2(20, 10), {0, 0}}, nm);
    std::vector<TextSpan> line{{"Mestre, trabalhamos a noite inteira e não pescamos nada; mas, porque o senhor está "
                                "dizendo, vou lançar as redes.",
                                TextStyle{gui::PARCH, false, false, 0}}};
    // The full line is laid out before it is cut, so words keep their place on the same row
    // however much has been typed. The width is the box's 800 less 20 on each side.
    RichLayout typed = layout_rich(f.fonts(), line, 22, 760);
    // Multiplying before dividing matters in whole numbers: 100 characters give 100 * 6 / 10 = 60,
    // while 6 / 10 on its own would be 0.
    draw_rich(f.draw_list(), f.fonts(), typed, box.pos + vec2(20, 42), f.alpha(), typed.total_cps * 6 / 10,
              gui::TEXT_OUTLINE, 1.2f);
    f.end_area();
  }
};

// Lists, answers and a tooltip, as the options, the journal and the quiz use them.
struct Lists : Screen {
  // Indexes from zero: quality 2 is "Média" and teaching 3 is "A promessa de um Salvador". The
  // detail text in draw is fixed to that teaching, so change both together.
  int quality = 2, teaching = 3;
  Lists() : Screen("Lists", layers::MAIN, 0) {}
  void draw(UiFrame& f) override {
    const Rect panel{{90, 40}, {1100, 640}};
    f.begin_area("panel", panel);
    th::panel(f, panel);
    th::LabelOpts head;
    head.size = 32;
    head.color = gui::GOLD;
    head.style = FontStyle::Bold;
    th::label(f, "Diário de Viagem", {panel.pos + vec2(24, 16), {0, 0}}, head);

    // The teachings: a list beside the detail, scrolled a little.
    std::vector<std::string> titles{"O Criador e a criação", "O jardim confiado", "A escolha e suas consequências",
                                    "A promessa de um Salvador", "Caim e Abel", "O arco da aliança",
                                    "A fé de Abraão", "A hospitalidade", "O cordeiro providenciado",
                                    "A sarça ardente", "O maná no deserto", "Os dez mandamentos"};
    th::item_list(f, "teachings", titles, teaching, {panel.pos + vec2(24, 70), {380, 300}}, 42, 20);
    TextStyle bold{gui::GOLD, true, false, 0}, muted{Color(0.8f, 0.74f, 0.62f, 1), false, false, 0},
        body{gui::PARCH, false, false, 0}, pale{Color(0.8f, 0.75f, 1.0f, 1), false, true, 0};
    RichLayout d = layout_rich(f.fonts(),
                               {{"A promessa de um Salvador\n", bold},
                                {"Gênesis 3:15\n\n", muted},
                                {"Mesmo na queda, Deus anuncia que o mal não terá a última palavra.\n\n", body},
                                {"Para refletir: onde você vê esperança hoje?", pale}},
                               20, 620);
    draw_rich(f.draw_list(), f.fonts(), d, panel.pos + vec2(440, 76), f.alpha(), std::string::npos, gui::TEXT_OUTLINE,
              1.0f);

    // Options: the quality list (opened by the run below).
    th::LabelOpts lab;
    lab.size = 20;
    th::label(f, "Qualidade gráfica", {panel.pos + vec2(440, 272), {0, 0}}, lab);
    // main clicks this control by the id "Qualidade" and then looks for the entry "Alta", so
    // renaming either one breaks the "lists" picture.
    th::option_list(f, "Qualidade", {"Automática", "Baixa", "Média", "Alta"}, quality,
                    {panel.pos + vec2(640, 262), {240, 42}});

    // Quiz answers: wrapped, the right one settled in green, a wrong one in red.
    const Color green(0.55f, 0.92f, 0.5f, 1), red(1.0f, 0.5f, 0.42f, 1);
    // The first colour is the second at 45% brightness, so one accent gives a matching pair: the
    // green becomes about (0.25, 0.41, 0.23).
    auto painted = [](Color c) {
      return th::style(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1), c, 8, 3, 16);
    };
    const char* answers[] = {"A)  Noé construiu a arca porque Deus mandou e ele confiou, mesmo sem ver a chuva",
                             "B)  Porque queria morar no mar", "C)  Para guardar o trigo da colheita",
                             "D)  Para vender aos vizinhos"};
    for (int i = 0; i < 4; ++i) {
      th::ButtonOpts o;
      o.align = TextAlign::Left;
      o.wrap = true;
      o.font_size = 20;
      // All four are disabled, as after an answer has been given. The looks set below therefore go
      // into the disabled fields, and the last two answers keep the theme's own disabled look.
      o.disabled = true;
      if (i == 0) o.disabled_look = painted(green);
      if (i == 1) o.disabled_look = painted(red);
      if (i < 2) o.disabled_text = Color(1, 1, 1, 1);
      const float hgt = i == 0 ? 66.0f : 44.0f;
      // The first answer is taller because its text wraps. The offsets are 400, 476, 528 and 580,
      // leaving a gap of 10 after the first and 8 after the others; the last ends at 624, inside
      // the panel's 640.
      const float y = panel.pos.y + 400 + (i == 0 ? 0.0f : 76.0f + 52.0f * float(i - 1));
      th::button(f, answers[i], {{panel.pos.x + 24, y}, {500, hgt}}, o);
    }
    th::ButtonOpts run;
    run.toggled = true;
    run.text_color = gui::GOLD;
    // Shown only in the "tip" run, where main rests the pointer on this button long enough.
    run.tooltip = "Liga ou desliga \"correr sempre\" (tecla R)";
    th::button(f, "Correndo", {panel.pos + vec2(640, 470), {180, 46}}, run);
    th::ButtonOpts jump;
    jump.tooltip = "Pular (Espaço)";
    th::button(f, "Pular", {panel.pos + vec2(840, 470), {180, 46}}, jump);
    f.end_area();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Arguments go by position, so choosing a mode means giving the path and scale too, as in
  // "ui_demo out.png 0.75 lists".
  const std::string out = argc > 1 ? argv[1] : "ui_demo.png";
  const float scale = argc > 2 ? float(std::atof(argv[2])) : 0.75f;
  const std::string mode = argc > 3 ? argv[3] : "main";
  gui::install_theme();
  auto win = GlWindow::create_offscreen(W, H);
  if (!win) return 1;
  // This is the exit code, so 0 means success. It starts at 1 so that a shader failure, which
  // never reaches the save, still reports an error.
  int ok = 1;
  {
    // The inner block makes the tree, the interface and both renderers go away before the window
    // is reset below, while the GL context they use still exists.
    SceneTree tree;
    auto scene = std::make_unique<Node3D>("Scene");
    // Taken before the move, because the tree owns the scene afterwards. The pointer stays usable
    // while the tree keeps that scene.
    Node3D* root = scene.get();
    tree.set_scene(std::move(scene));
    build_world(root);
    Input input;
    input.set_window_size({float(W), float(H)});
    input.attach(tree);
    Ui ui;
    ui.attach(tree, input, 20);
    // Any mode other than "main" gets the Lists screen, and any other than "main" or "lists" also
    // follows the tooltip branch below.
    if (mode == "main")
      root->add<Demo>();
    else
      root->add<Lists>();
    Renderer renderer;
    UiGlRenderer ui_gl;
    if (ui_gl.ok()) {
      ui_gl.install(ui);
      render_server().settings.render_scale = scale;
      // Frames to settle, then the pointer rests on the second button for its hover look.
      for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
      if (mode == "main") {
        // A control's rect is known only once the screen has been drawn, which is why the steps
        // above come first.
        if (auto r = ui.control_rect("Passar o mouse")) input.post(InputEvent::mouse_motion(r->center(), vec2(0)));
      } else if (mode == "lists") {
        ui.click_control("Qualidade", input);
        // The entries exist only while the list is open, so the click needs some frames to take
        // effect before "Alta" can be found.
        for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
        if (auto r = ui.control_rect("Alta")) input.post(InputEvent::mouse_motion(r->center(), vec2(0)));
      } else if (auto r = ui.control_rect("Correndo")) {
        input.post(InputEvent::mouse_motion(r->center(), vec2(0)));
        // 45 steps of 1/60 pass 0.75 seconds of tree time, not real time, giving the tooltip its
        // delay to appear.
        for (int i = 0; i < 45; ++i) tree.step(1.0 / 60.0);
      }
      // Lets the posted pointer event be handled and the screen be drawn again with it; rendering
      // straight away would miss the hover.
      for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
      renderer.render(tree, W, H, false);
      Image img = renderer.capture();
      ok = img.save_png(out) ? 0 : 1;
      std::printf("ui_demo: %s %s (3D at %.2f of %dx%d)\n", ok == 0 ? "wrote" : "could not write", out.c_str(),
                  double(scale), W, H);
    } else {
      std::fprintf(stderr, "ui_demo: the interface shader did not build\n");
    }
  }
  // The window goes before SDL_Quit, while SDL's video system is still running to destroy it.
  win.reset();
  SDL_Quit();
  return ok;
}
