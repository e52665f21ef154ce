// Draws every look of the catalogue side by side, and one character in seven clip poses, into two PNG
// sheets: lum_char_gallery [--out=dir] [--zoom=k] [--only=name,name] [--glow=v] [--props=1]  (writes dir/looks.png and
// dir/clips.png; zoom enlarges the cells, only keeps the named looks, glow=v lights every look,
// props=1 also draws the pack's props into dir/props.png)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "actors/character_model.h"
#include "engine/anim/gltf_scene.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/io/program_files.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "tools/gallery/gallery.h"

using namespace lum;

namespace {

// Renders figures and props offscreen one at a time and pastes the pictures into labelled PNG
// grids. main reads the options, builds lists of cells and hands each list to sheet, which calls
// render_cell for every entry and copies the result into its place. The cell size is shared
// through two globals, so zoom must be applied before the window or a sheet is made. Each cell
// gets a scene and a renderer of its own.
struct Cell {
  std::string label;
  CharacterSpec spec;
  std::string clip = "Idle";
  float at = 0.0f;  // fraction of the clip's length
  float glow = 0.0f;
  std::string prop;  // a prop file of the pack instead of a character
  float prop_scale = 1.0f;
};

// Not constants, because main multiplies both by zoom; framing, label size and paste offsets all
// follow from them.
int CELL_W = 240, CELL_H = 330;

// One cell: the character on a ground disc under a sun, framed so that a figure of ordinary
// size fills most of the height and larger ones are fitted whole.
Image render_cell(Renderer& renderer, const Cell& c, vec3 view_dir) {
  SceneTree tree;
  auto scene = std::make_unique<Node3D>("Gallery");
  Node3D* root = scene.get();
  tree.set_scene(std::move(scene));
  GalleryLighting lighting;
  lighting.sky_top = Color(0.5f, 0.62f, 0.76f, 1);
  lighting.sky_horizon = Color(0.86f, 0.85f, 0.8f, 1);
  lighting.ground_bottom = Color(0.5f, 0.46f, 0.4f, 1);
  lighting.ambient_energy = 0.8f;
  lighting.sun_degrees = vec3(-48, 30, 0);
  lighting.sun_energy = 1.25f;
  lighting.shadow_distance = 20.0f;
  add_gallery_lighting(*root, lighting);

  Node3D* model = nullptr;
  if (!c.prop.empty()) {
    // A prop that can't be loaded leaves model null, and the cell then shows the bare disc.
    auto sc = GltfScene::cached(find_asset("kaykit/props/" + c.prop + ".gltf"));
    if (sc) model = root->add_child(sc->instantiate());
    if (model) model->set_scale(c.prop_scale);
  } else {
    auto* cm = root->add<CharacterModel>("Character");
    cm->setup(c.spec);
    cm->set_yaw(0.0f);
    cm->set_glow(c.glow);
    if (cm->anim) {
      // Starting without a blend lets the seek land on the clip's own pose, and current_length is
      // read after play because it belongs to the clip now playing. Switching the player off holds
      // the pose: 0.25 of a 2 second clip would freeze at 0.5 seconds.
      cm->anim->play(c.clip, 0.0f);
      cm->anim->seek(cm->anim->current_length() * c.at, true);
      cm->anim->set_active(false);
    }
    // No tree step runs here, so the skeleton is brought to the sought pose by hand before the
    // bounds are measured.
    if (cm->skeleton) cm->skeleton->update();
    model = cm;
  }

  // Measured before the ground is added: the disc is 4.4 wide and would push the camera back for
  // every ordinary figure.
  AABB b;
  if (model) model->walk([&](Node* n) {
    if (auto* v = dynamic_cast<VisualInstance3D*>(n)) b.merge(v->global_aabb());
  });
  // This box sets a least size, so a small figure looks small beside an adult instead of being
  // enlarged to fill its cell. It also leaves the camera something to frame when model is null.
  b.merge(AABB{vec3(-0.6f, 0.0f, -0.6f), vec3(0.6f, 2.05f, 0.6f), true});

  auto ground_mat = std::make_shared<Material>();
  ground_mat->albedo = Color(0.66f, 0.6f, 0.5f, 1);
  auto* g = root->add<MeshInstance3D>("Ground", make_cylinder_mesh(2.2f, 2.2f, 0.02f, 40));
  g->material_override = ground_mat;
  g->set_position(vec3(0, -0.011f, 0));

  auto* cam = root->add<Camera3D>("GalleryCamera");
  cam->make_current();
  const float fov = 30.0f;
  // Half the wider horizontal side plus 15 percent, turned into the half height needed to show
  // that width. At 240 by 330 the factor is 1.375, so the least box, 1.2 wide, asks for 0.95,
  // while its height asks for 1.025 + 0.35 = 1.375 and wins.
  const float wide = 0.5f * std::max(b.size().x, b.size().z) * 1.15f * float(CELL_H) / float(CELL_W);
  const float half_h = std::max(wide, b.size().y * 0.5f + 0.35f * std::max(1.0f, b.size().y / 2.05f));
  // Aiming above the middle leaves the spare room over the head, where the label goes. For the
  // least box the aim is 1.145, with about 0.47 free above and 0.23 below.
  const vec3 centre(b.center().x, b.center().y + 0.12f * std::max(1.0f, b.size().y / 2.05f), b.center().z);
  const float dist = half_h / std::tan(deg_to_rad(fov) * 0.5f);
  cam->fov = fov;
  cam->near = 0.1f;
  cam->far = dist + 30.0f;
  cam->set_position(centre + glm::normalize(view_dir) * dist);
  cam->look_at(centre);
  renderer.render(tree, CELL_W, CELL_H, false);
  return renderer.capture();
}

// Lays the cells out row by row; columns must be at least 1. Returns false only when the PNG can't
// be saved: a label that doesn't fit is reported and the sheet is still written.
bool sheet(const std::vector<Cell>& cells, int columns, vec3 view, const std::string& out) {
  // Rounds up so that a part-filled last row gets its space: 61 cells in 10 columns give 70 / 10 =
  // 7 rows.
  const int rows = int((cells.size() + std::size_t(columns) - 1) / std::size_t(columns));
  Image img(CELL_W * columns, CELL_H * rows, Color(0.2f, 0.2f, 0.2f, 1));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A renderer per cell: one renderer reused across scenes that free and make materials
    // sometimes drew a prop with the ground's uniforms.
    Renderer renderer;
    Image cell = render_cell(renderer, cells[i], view);
    const int cx = int(i) % columns, cy = int(i) / columns;
    // Copied row by row at 4 bytes a pixel, because a cell's rows are not adjacent in the wider
    // sheet. Cell 12 of 10 columns has cx 2 and cy 1, so at zoom 1 it starts at byte (330 * 2400 +
    // 480) * 4.
    for (int y = 0; y < CELL_H && y < cell.height(); ++y)
      std::memcpy(img.data().data() + ((std::size_t(cy) * CELL_H + std::size_t(y)) * std::size_t(img.width()) +
                                       std::size_t(cx) * CELL_W) * 4,
                  cell.data().data() + std::size_t(y) * std::size_t(cell.width()) * 4, std::size_t(CELL_W) * 4);
    // The name goes onto the sheet itself, fitted to the cell, so that a long one is never cut.
    if (!draw_label(img, cx * CELL_W, cy * CELL_H, CELL_W, CELL_H / 9, cells[i].label, 20.0f * float(CELL_W) / 240.0f))
      std::fprintf(stderr, "lum_char_gallery: no room for the label \"%s\" in %s\n", cells[i].label.c_str(), out.c_str());
  }
  if (!img.save_png(out)) return false;
  std::printf("%s\n", out.c_str());
  return true;
}

// Each name is both the label and the key that --only compares, spaces included. Looks that take
// an argument are wrapped in lambdas with fixed values, so every run asks for the same variants.
std::vector<Cell> catalogue() {
  using C = Characters;
  std::vector<std::pair<const char*, std::function<CharacterSpec()>>> looks = {
      {"jesus", C::jesus}, {"adao", C::adao}, {"eva", C::eva}, {"noe", C::noe}, {"sem", C::sem}, {"cam", C::cam},
      {"jafe", C::jafe}, {"esposa_noe", C::esposa_noe}, {"maria", C::maria}, {"joao_batista", C::joao_batista},
      {"pedro", C::pedro}, {"andre", C::andre}, {"tiago", C::tiago}, {"joao_ap", C::joao_ap}, {"menino", C::menino},
      {"mestre_sala", C::mestre_sala}, {"pastor", C::pastor}, {"abraao", C::abraao}, {"sara", C::sara},
      {"lo", C::lo}, {"eliezer", C::eliezer}, {"visitante", C::visitante}, {"moises", C::moises},
      {"arao", C::arao}, {"miriam", C::miriam}, {"zipora", C::zipora},
      {"filha_jetro 0", [] { return C::filha_jetro(0); }}, {"filha_jetro 1", [] { return C::filha_jetro(1); }},
      {"filha_jetro 2", [] { return C::filha_jetro(2); }}, {"jetro", C::jetro}, {"josue", C::josue},
      {"hur", C::hur}, {"anciao", C::anciao}, {"anciana", C::anciana}, {"farao", C::farao},
      {"guarda_egipcio", C::guarda_egipcio}, {"davi", C::davi}, {"jesse", C::jesse}, {"samuel", C::samuel},
      {"eliabe", C::eliabe}, {"soldado_israel", [] { Rng r(7); return C::soldado_israel(r); }},
      {"saul", C::saul}, {"jonatas", C::jonatas}, {"golias", C::golias}, {"filisteu", C::filisteu},
      {"nata", C::nata}, {"levita", C::levita}, {"mefibosete", C::mefibosete}, {"ziba", C::ziba},
      {"soldado", C::soldado}, {"jose", C::jose}, {"isabel", C::isabel}, {"zacarias", C::zacarias},
      {"simeao", C::simeao}, {"ana_profetisa", C::ana_profetisa}, {"sacerdote", C::sacerdote},
      {"mago 0", [] { return C::mago(0); }}, {"mago 1", [] { return C::mago(1); }},
      {"mago 2", [] { return C::mago(2); }}, {"jesus_menino", C::jesus_menino}, {"egipcio", C::egipcio},
  };
  std::vector<Cell> cells;
  for (auto& [name, make] : looks) cells.push_back({name, make(), "Idle", 0.3f});
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string dir = opts.get("out", ".");
  const int zoom = std::max(1, int(opts.get_int("zoom", 1)));
  CELL_W *= zoom;
  CELL_H *= zoom;
  std::vector<Cell> looks = catalogue();
  if (const std::string only = opts.get("only", ""); !only.empty()) {
    // Commas on both ends make only whole names match: --only=soldado_israel does not keep
    // "soldado", which a bare search would find inside it. Blanks after a comma are not trimmed.
    const std::string list = "," + only + ",";
    std::erase_if(looks, [&](const Cell& c) { return list.find("," + c.label + ",") == std::string::npos; });
  }
  auto window = GlWindow::create_offscreen(CELL_W, CELL_H);
  if (!window) {
    std::fprintf(stderr, "lum_char_gallery: no GL context\n");
    return 1;
  }
  const float glow = float(std::atof(opts.get("glow", "0").c_str()));
  for (auto& c : looks) c.glow = glow;
  // A short list gets fewer columns, so three kept names make a sheet three cells wide. When
  // --only matches nothing, the sheet is skipped and that counts as success.
  bool ok = looks.empty() || sheet(looks, std::min<int>(10, std::max<int>(1, int(looks.size()))), vec3(0.35f, 0.22f, 1.0f), dir + "/looks.png");

  const CharacterSpec who = Characters::pedro();
  const std::vector<Cell> clips = {
      {"Idle", who, "Idle", 0.3f},           {"Walking_A", who, "Walking_A", 0.25f},
      {"Running_A", who, "Running_A", 0.25f}, {"Sit_Floor_Idle", who, "Sit_Floor_Idle", 0.3f},
      {"Cheer (top of a hop)", who, "Cheer", 0.61f}, {"Cheer (landing)", who, "Cheer", 0.45f},
      {"Spellcast_Raise", who, "Spellcast_Raise", 0.6f},
  };
  // The call stands before ok so that an earlier failure doesn't keep this sheet from being drawn.
  ok = sheet(clips, 7, vec3(0.55f, 0.22f, 1.0f), dir + "/clips.png") && ok;

  // The pack's props at the scales their callers use, beside nothing but the ground disc.
  const std::vector<std::pair<const char*, float>> props = {
      {"rock_single_A", 3.5f}, {"rock_single_B", 3.5f}, {"rock_single_C", 5.0f}, {"rock_single_D", 5.0f},
      {"rock_single_E", 7.0f}, {"waterlily_A", 3.0f},   {"waterlily_B", 3.0f},   {"bucket_water", 4.5f},
      {"bucket_empty", 4.5f},  {"barrel", 4.5f},        {"crate_A_big", 4.5f},   {"sack", 4.5f},
      {"ladder", 4.5f},        {"resource_lumber", 4.5f}, {"tent", 4.5f}};
  if (opts.get("props", "") == "1") {
    std::vector<Cell> cells;
    for (const auto& [name, k] : props) {
      Cell c;
      c.label = name;
      c.prop = name;
      c.prop_scale = k;
      cells.push_back(c);
    }
    ok = sheet(cells, 5, vec3(0.55f, 0.45f, 1.0f), dir + "/props.png") && ok;
  }
  return ok ? 0 : 1;
}
