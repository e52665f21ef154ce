// Contact sheets of every builder of the shared prop library: lum_prop_gallery [--out=dir]
// buildings.png, vessels.png (boat, jars, furniture, market) and nature.png (rocks, plants,
// grass, flowers, sheep, dove), four views each.
#include <cstdio>
#include <filesystem>

#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/render/visual.h"
#include "tools/gallery/gallery.h"
#include "world/props.h"

using namespace lum;

namespace {

GalleryItem item(std::string name, std::shared_ptr<Mesh> mesh) { return {std::move(name), std::move(mesh), nullptr, {}}; }

// `fill` adds its parts to an empty kit, which is then built into one mesh with the rigid
// material. It is a plain function pointer, so the lambdas passed in cannot capture anything.
GalleryItem kit_item(std::string name, void (*fill)(MeshKit&)) {
  MeshKit k;
  fill(k);
  return item(std::move(name), k.build(Props::rigid_material()));
}

// Grass needs its shader and a ground colour per instance: a small patch of clumps.
GalleryItem grass_item() {
  GalleryItem it;
  it.name = "grass";
  // Builds the node only when called, and seeds its own generator, so each call gives the same
  // patch and takes nothing from the sequence in `main`.
  it.make = [] {
    auto mat = std::make_shared<Material>("grass");
    mat->cull = CullMode::Disabled;
    auto mesh = Props::grass_clump_mesh();
    mesh->set_material(mat);
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = mesh;
    Rng rng(3);
    for (int i = 0; i < 9; ++i) {
      // Nine clumps in a 3 by 3 square, 0.45 m apart and centred on the origin: i = 5 gives column
      // 2 and row 1, so x = 0.45 and z = 0.
      const vec3 p(float(i % 3) * 0.45f - 0.45f, 0.0f, float(i / 3) * 0.45f - 0.45f);
      mm->transforms.push_back(Transform3D(rot_y(float(rng.randf() * TAU)), p));
      // One colour per transform, pushed in the same order, so that the two lists stay matched by
      // index.
      mm->custom_data.push_back(Color(0.5f, 0.72f, 0.3f, 1.0f));
    }
    mm->changed();
    return std::unique_ptr<Node>(std::make_unique<MultiMeshInstance3D>("Grass", mm));
  };
  return it;
}

GalleryItem dove_item() {
  GalleryItem it;
  it.name = "dove";
  it.make = [] {
    auto root = std::make_unique<Node3D>("Dove");
    root->set_scale(1.4f);
    root->add<MeshInstance3D>("Body", Props::dove_body());
    auto* l = root->add<MeshInstance3D>("L", Props::dove_wing(-1));
    auto* r = root->add<MeshInstance3D>("R", Props::dove_wing(1));
    // Equal and opposite rolls keep the wings mirrored; as children of the root they take its
    // scale along with the body.
    l->set_rotation(vec3(0, 0, deg_to_rad(-20.0f)));
    r->set_rotation(vec3(0, 0, deg_to_rad(20.0f)));
    return std::unique_ptr<Node>(std::move(root));
  };
  return it;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string out = opts.get("out", "prop_gallery");
  std::filesystem::create_directories(out);
  const auto cams = default_gallery_cameras();
  GalleryOptions o;
  o.cell_width = 300;
  o.cell_height = 260;

  // One generator runs through all three lists. Braced lists are evaluated from first to last, so
  // the random props come out the same each run, but one added or moved changes those built after
  // it.
  Rng rng(11);
  std::vector<GalleryItem> buildings = {
      item("house 5x4x3", Props::house(rng, 5.0f, 4.0f, 3.0f).mesh),
      item("house 4.2x4x3.4", Props::house(rng, 4.2f, 4.0f, 3.4f).mesh),
      item("house 6x5x3.2", Props::house(rng, 6.0f, 5.0f, 3.2f).mesh),
      item("synagogue", Props::synagogue().mesh),
      item("workshop", Props::workshop(rng).mesh),
      item("well", Props::well().mesh),
      item("dock 18", Props::dock(18.0f).mesh),
  };
  // A house with stairs and an upper room: look for a seed that draws both.
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    // A generator per seed leaves `rng` untouched by the search. The first house with three boxes
    // goes to the front of the sheet; if seeds 1 to 199 give none, the sheet is drawn without it.
    Rng r(seed);
    PropBuild b = Props::house(r, 5.5f, 4.5f, 3.0f);
    if (b.boxes.size() == 3) {
      buildings.insert(buildings.begin(), item("house, upper room and stairs", b.mesh));
      break;
    }
  }
  std::vector<GalleryItem> vessels = {
      item("boat blue", Props::boat(rgb(0.2f, 0.42f, 0.62f))),
      item("boat red", Props::boat(rgb(0.7f, 0.3f, 0.22f))),
      item("jar", Props::jar_mesh()),
      kit_item("amphora", [](MeshKit& k) { Props::amphora(k, Transform3D()); }),
      kit_item("baskets", [](MeshKit& k) {
        Props::basket(k, Props::T(vec3(-0.6f, 0, 0)));
        Props::basket(k, Props::T(vec3(0, 0, 0)), true);
        Props::basket(k, Props::T(vec3(0.6f, 0, 0)), false, true);
      }),
      kit_item("table piece", [](MeshKit& k) { Props::table_piece(k, Transform3D()); }),
      item("long table", Props::long_table(rng, 5.0f)),
      item("canopy", Props::canopy(4.0f, 3.0f, 2.6f, Props::FABRICS[4], Props::FABRICS[1])),
      item("market stall", Props::market_stall(rng)),
  };
  std::vector<GalleryItem> nature = {
      item("big rock", Props::big_rock(rng, vec3(1.0f))),
      item("olive", Props::olive_tree(rng)),
      item("palm", Props::palm_tree(rng)),
      item("cypress", Props::cypress(rng)),
      item("bush", Props::bush(rng)),
      item("dry bush", Props::bush(rng, true)),
      item("dead tree", Props::dead_tree(rng)),
      item("reeds", Props::reeds(rng)),
      grass_item(),
      item("flower red", Props::flower_mesh(rgb(0.86f, 0.14f, 0.14f))),
      item("flower purple", Props::flower_mesh(rgb(0.62f, 0.42f, 0.82f))),
      item("sheep", Props::sheep_mesh()),
      item("kid goat", Props::sheep_mesh(rgb(0.42f, 0.3f, 0.2f))),
      dove_item(),
  };
  bool ok = true;
  // The pairs hold pointers, so the lists themselves are not copied.
  for (auto& [file, items] : {std::pair{"buildings.png", &buildings}, std::pair{"vessels.png", &vessels},
                              std::pair{"nature.png", &nature}}) {
    const std::string path = out + "/" + file;
    // `&=` still calls the renderer after a failure, so one failed sheet does not stop the others,
    // yet the exit code becomes 1.
    ok &= render_gallery(*items, cams, path, o);
    std::printf("%s: %zu models\n", path.c_str(), items->size());
  }
  return ok ? 0 : 1;
}
