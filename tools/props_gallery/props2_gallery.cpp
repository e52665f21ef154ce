// Draws the Abraham, Moses, David, Nativity and life-layer prop libraries into contact sheets:
// lum_props2_gallery [--out-dir=folder]. One row per model (in the order listed below), one
// column per camera (front, three-quarter, side, back).
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_props.h"
#include "phases/moises/moises_props.h"
#include "phases/natal/natal_props.h"
#include "tools/gallery/gallery.h"
#include "tools/props_gallery/sheet_parts.h"
#include "vida/vida_props.h"
#include "world/animal_meshes.h"
#include "world/mesh_kit.h"

namespace lum {
namespace {

using namespace sheets;

// Builds lists of named gallery items, one list for each sheet; main pairs them with a file name,
// cameras and a cell size and renders them one after another. A plain item holds a mesh built
// while its list is filled, so those meshes all exist before the first image is written. A grouped
// item holds a function that builds and places its meshes when the gallery asks for the node. The
// helper put hangs one mesh under a group's root and returns the instance, so a caller can adjust
// it further. A sheet that fails is counted and the rest still run.
MeshInstance3D* put(Node3D& parent, MeshPtr mesh, const vec3& pos = vec3(0.0f), float yaw_deg = 0.0f,
                    const vec3& scale = vec3(1.0f)) {
  auto* mi = parent.add<MeshInstance3D>("Part", std::move(mesh));
  mi->set_position(pos);
  mi->set_rotation_degrees(vec3(0.0f, yaw_deg, 0.0f));
  mi->set_scale(scale);
  return mi;
}

// Each random model here draws from a generator of its own seed, so adding, removing or reordering
// rows does not change how the other models come out.
Items abraao_a() {
  // The two oaks use seeds 1 and 2, so they can differ in their random details as well as through
  // the 0.55 argument.
  return {item("oak", seeded(1, [](Rng& r) { return AbraaoProps::oak(r); })),
          item("oak_small", seeded(2, [](Rng& r) { return AbraaoProps::oak(r, 0.55f); })),
          item("tent", AbraaoProps::tent()),
          item("tent_striped", AbraaoProps::tent(true)),
          item("tent_bundle", AbraaoProps::tent_bundle()),
          item("fence_5", AbraaoProps::fence(5.0f))};
}

Items abraao_b() {
  // Row names repeat the arguments by hand, such as fence_2_6 for 2.6f, so change the name
  // together with the number.
  return {item("waterskin", AbraaoProps::waterskin()),
          item("basin", AbraaoProps::basin()),
          item("meal", AbraaoProps::meal()),
          item("fence_2_6", AbraaoProps::fence(2.6f)),
          item("sand_pile", seeded(3, [](Rng& r) { return AbraaoProps::sand_pile(r); })),
          item("marker_stones", AbraaoProps::marker_stones())};
}

Items moises_egypt_a() {
  // The obelisk is written into a kit instead of being returned as a mesh, so it gets a kit of its
  // own that must be filled before build is called in the list.
  MeshKit ob;
  MoisesProps::obelisk_into(ob, vec3(0.0f), 1.2f);
  return {item("palace", MoisesProps::palace().mesh),
          item("obelisk_1_2", ob.build(Props::rigid_material())),
          item("pyramid_30", MoisesProps::pyramid(30.0f)),
          group("hebrew_house_marked",
                [](Node3D& g) {
                  // The generator lives inside the function, so each time the group is built it
                  // starts again from seed 4 and draws the same sequence.
                  Rng rng(4);
                  PropBuild h = MoisesProps::hebrew_house(rng);
                  put(g, h.mesh);
                  // The house build reports where its door is, and the mark takes its z from that
                  // value, so it follows the door if the house changes depth.
                  put(g, MoisesProps::door_mark(), vec3(0.0f, 0.0f, h.value("door_z")));
                }),
          item("seder_table", MoisesProps::seder_table())};
}

Items moises_egypt_b() {
  return {item("brick_stack", seeded(5, [](Rng& r) { return MoisesProps::brick_stack(r); })),
          item("drying_bricks", seeded(6, [](Rng& r) { return MoisesProps::drying_bricks(r); })),
          item("mud_pit", MoisesProps::mud_pit()),
          item("straw_pile", seeded(7, [](Rng& r) { return MoisesProps::straw_pile(r); })),
          item("herbs", seeded(8, [](Rng& r) { return MoisesProps::herbs(r); })),
          item("door_mark", MoisesProps::door_mark())};
}

Items moises_sinai_a() {
  return {group("trough_filled",
                [](Node3D& g) {
                  // Trough and water both sit at the group's origin, so they line up through the
                  // coordinates they were modelled in; an offset given to one must be given to the
                  // other.
                  put(g, MoisesProps::trough());
                  put(g, MoisesProps::trough_water());
                }),
          item("bush", MoisesProps::bush()),
          item("staff", MoisesProps::staff()),
          item("wood_piece", MoisesProps::wood_piece()),
          item("manna", seeded(9, [](Rng& r) { return MoisesProps::manna(r); })),
          item("rock_stream", MoisesProps::rock_stream()),
          item("summit_stone", MoisesProps::summit_stone())};
}

Items moises_sinai_b() {
  return {item("tablets", MoisesProps::tablets()),
          item("broken_tablets", MoisesProps::broken_tablets()),
          group("golden_calf",
                [](Node3D& g) {
                  put(g, MoisesProps::calf_pedestal());
                  // The calf is the ordinary "boi" mesh at three quarters of its size, raised 0.5
                  // to stand on the pedestal. A change in pedestal height needs the same change
                  // here.
                  auto* calf = put(g, AnimalMeshes::animal("boi", false), vec3(0.0f, 0.5f, 0.0f), 0.0f, vec3(0.75f));
                  // The override sits on this instance and not on the mesh, so the animal turns
                  // gold without needing a separate model.
                  calf->material_override = MoisesProps::gold_material();
                }),
          item("ark", MoisesProps::ark()),
          item("meeting_tent", MoisesProps::meeting_tent()),
          item("offerings", MoisesProps::offerings())};
}

Items tabernacle() {
  return {group("tabernacle_with_ark",
                [](Node3D& g) {
                  put(g, MoisesProps::tabernacle().mesh);
                  // The ark stands at x -3.6 inside the tabernacle, turned a quarter circle from
                  // the way its own row shows it.
                  put(g, MoisesProps::ark(), vec3(-3.6f, 0.0f, 0.0f), 90.0f);
                }),
          item("tabernacle_stakes", MoisesProps::tabernacle_stakes())};
}

Items davi_a() {
  return {group("harp_on_stone",
                [](Node3D& g) {
                  put(g, DaviProps::harp_stone());
                  put(g, DaviProps::harp(), vec3(0.9f, 0.0f, 0.0f));
                }),
          item("throne", DaviProps::throne().mesh),
          item("bread_basket", DaviProps::bread_basket()),
          item("kid_goat", DaviProps::kid_goat()),
          item("smooth_stone", DaviProps::smooth_stone()),
          group("sling_stone_horn", [](Node3D& g) {
            // Three small models share one row, spread from x -0.3 to 0.35 so that they do not all
            // sit on the same spot; the sling is also lifted 0.6.
            put(g, DaviProps::sling(), vec3(-0.3f, 0.6f, 0.0f));
            put(g, DaviProps::flying_stone(), vec3(0.0f, 0.09f, 0.0f));
            put(g, DaviProps::oil_horn(), vec3(0.35f, 0.0f, 0.0f));
          })};
}

Items davi_b() {
  return {group("army_tents_and_banners",
                [](Node3D& g) {
                  // The tents stand 4.4 apart, and the banners are set 3 units along z from them,
                  // so the two sets stay apart and the colour variants can be compared in one row.
                  put(g, DaviProps::army_tent(rgb(0.66f, 0.56f, 0.4f)), vec3(-2.2f, 0.0f, 0.0f));
                  put(g, DaviProps::army_tent(rgb(0.62f, 0.3f, 0.22f)), vec3(2.2f, 0.0f, 0.0f));
                  put(g, DaviProps::banner(rgb(0.7f, 0.2f, 0.18f)), vec3(-1.0f, 0.0f, 3.0f));
                  put(g, DaviProps::banner(rgb(0.2f, 0.36f, 0.62f)), vec3(0.0f, 0.0f, 3.0f));
                  put(g, DaviProps::banner(rgb(0.86f, 0.7f, 0.26f)), vec3(1.0f, 0.0f, 3.0f));
                }),
          item("cave", DaviProps::cave().mesh),
          item("waterfall_4_5", DaviProps::waterfall(4.5f)),
          group("wall_18_and_towers",
                [](Node3D& g) {
                  put(g, DaviProps::wall_segment(18.0f, 3.0f).mesh);
                  put(g, DaviProps::tower().mesh, vec3(-10.5f, 0.0f, 0.0f));
                  // The offset 10.1 equals half of the wall's 18 plus half of this tower's 2.2,
                  // that is 9 + 1.1. If either number changes, work the offset out again.
                  put(g, DaviProps::tower(2.2f, 4.4f).mesh, vec3(10.1f, 0.0f, 0.0f));
                }),
          item("wall_6_5", DaviProps::wall_segment(6.5f, 3.0f).mesh)};
}

Items davi_c() {
  return {group("ark_under_shelter",
                [](Node3D& g) {
                  // Shelter, ark and poles all stay at the origin and rely on matching model
                  // coordinates. The ark comes from the Moses library, so a change of its size
                  // there also shows up against the shelter and poles here.
                  put(g, DaviProps::ark_shelter());
                  put(g, MoisesProps::ark());
                  put(g, DaviProps::ark_poles());
                }),
          item("royal_table", DaviProps::royal_table()),
          item("bread_pile", DaviProps::bread_pile()),
          item("ezel_stone", DaviProps::ezel_stone())};
}

Items natal_a() {
  return {group("manger_with_baby",
                [](Node3D& g) {
                  put(g, NatalProps::manger());
                  // The baby is lifted 0.74 to rest in the manger; its own row below shows the
                  // same model without the lift.
                  put(g, NatalProps::baby(), vec3(0.0f, 0.74f, 0.0f));
                }),
          item("baby", NatalProps::baby()),
          item("cradle", NatalProps::cradle()),
          item("oil_lamp", NatalProps::oil_lamp()),
          item("sleeping_mat", NatalProps::sleeping_mat()),
          item("angel", NatalProps::angel())};
}

Items natal_b() {
  return {item("straw", NatalProps::straw()),
          item("firewood", NatalProps::firewood()),
          item("planks", NatalProps::planks()),
          item("folded_cloak", NatalProps::folded_cloak()),
          item("toolbox", NatalProps::toolbox()),
          item("bundle", NatalProps::bundle())};
}

Items natal_c() {
  return {item("star", NatalProps::star()),
          item("beam_26", NatalProps::beam(26.0f)),
          group("gifts",
                [](Node3D& g) {
                  // The index picks the gift and also its place: 0, 1 and 2 land at x -0.6, 0 and
                  // 0.6.
                  for (int i = 0; i < 3; ++i) put(g, NatalProps::gift(i), vec3(-0.6f + 0.6f * float(i), 0.0f, 0.0f));
                }),
          item("dove_stall", NatalProps::dove_stall()),
          item("fountain", NatalProps::fountain().mesh),
          item("stone_bench", NatalProps::stone_bench())};
}

Items temple() { return {item("temple", NatalProps::temple().mesh)}; }

Items vida_a() {
  return {item("plot_vazio", VidaProps::plot("vazio")),
          item("plot_arado", VidaProps::plot("arado")),
          item("plot_molhado", VidaProps::plot("molhado")),
          item("fence", VidaProps::fence()),
          item("oven", VidaProps::oven()),
          item("altar", VidaProps::altar()),
          item("mud_house", VidaProps::mud_house().mesh)};
}

Items vida_b() {
  // The ripple ring is given its own material: unshaded, coloured by its vertices and drawn at
  // 0.55 opacity. Alpha blending has to be set along with that opacity for the ring to show as
  // translucent.
  auto ripple = std::make_shared<Material>();
  ripple->unshaded = true;
  ripple->use_vertex_color = true;
  ripple->albedo = Color(1.0f, 1.0f, 1.0f, 0.55f);
  ripple->blend = BlendMode::Alpha;
  return {item("merchant_stall", VidaProps::merchant_stall()),
          group("quail",
                [](Node3D& g) {
                  put(g, VidaProps::quail_body(), vec3(0.0f), 0.0f, vec3(0.75f));
                  // The side value, -1 or 1, selects the wing. Both wings share the body's origin
                  // but have their own scale, narrower in x than the body's 0.75.
                  for (float side : {-1.0f, 1.0f})
                    put(g, VidaProps::quail_wing(side), vec3(0.0f), 0.0f, vec3(0.55f, 1.0f, 0.8f));
                }),
          item("fishing_post", VidaProps::fishing_post()),
          item("ripple_ring", VidaProps::ripple_ring(), ripple),
          item("stump", VidaProps::stump()),
          item("pebbles", VidaProps::pebbles())};
}

// One crop, a row per growth stage from 0 to 4 (ripe).
Items crop_stages(const char* id) {
  Items out;
  // The stage goes into both the row name and the model, so "trigo" gives rows trigo_0 to trigo_4.
  for (int s = 0; s < 5; ++s) out.push_back(item(std::string(id) + "_" + std::to_string(s), VidaProps::crop(id, s)));
  return out;
}

}  // namespace
}  // namespace lum

int main(int argc, char** argv) {
  using namespace lum;
  Options opts(argc, argv);
  const std::string dir = opts.get("out-dir", ".");
  // The sheets below are filled by position, so the order of these fields must match the order of
  // the values in each entry.
  struct Sheet {
    std::string file;
    Items items;
    std::vector<GalleryCamera> cams;
    GalleryOptions o;
  };
  // Small cells serve the sheets with many rows; the larger ones go to the tabernacle and the
  // temple, whose sheets have few rows and big models.
  GalleryOptions cell;
  cell.cell_width = 256;
  cell.cell_height = 256;
  GalleryOptions big;
  big.cell_width = 512;
  big.cell_height = 400;
  // The shorter camera list below copies the first three entries, so this list must hold at least
  // three, in the order front, three-quarter, side.
  const auto four = default_gallery_cameras();
  // Front, three-quarter and side: a crop looks the same from behind.
  const std::vector<GalleryCamera> three(four.begin(), four.begin() + 3);
  // Filling this list runs every sheet function named in it, so the plain meshes are built here,
  // before any rendering starts.
  std::vector<Sheet> sheets = {
      {"abraao_a.png", abraao_a(), four, cell},           {"abraao_b.png", abraao_b(), four, cell},
      {"moises_egypt_a.png", moises_egypt_a(), four, cell}, {"moises_egypt_b.png", moises_egypt_b(), four, cell},
      {"moises_sinai_a.png", moises_sinai_a(), four, cell}, {"moises_sinai_b.png", moises_sinai_b(), four, cell},
      {"tabernacle.png", tabernacle(), four, big},       {"davi_a.png", davi_a(), four, cell},
      {"davi_b.png", davi_b(), four, cell},              {"davi_c.png", davi_c(), four, cell},
      {"natal_a.png", natal_a(), four, cell},            {"natal_b.png", natal_b(), four, cell},
      {"natal_c.png", natal_c(), four, cell},            {"temple.png", temple(), four, big},
      {"vida_a.png", vida_a(), four, cell},              {"vida_b.png", vida_b(), four, cell},
  };
  // Each crop gets a sheet of its own, five rows by three columns; "trigo" is written to
  // vida_crop_trigo.png. A new crop needs an id that VidaProps::crop accepts.
  for (const char* id : {"trigo", "cevada", "lentilha", "videira", "figueira"})
    sheets.push_back({std::string("vida_crop_") + id + ".png", crop_stages(id), three, cell});
  int failed = 0;
  for (const Sheet& s : sheets) {
    // A failure only raises the count, so one bad sheet does not keep the later ones from being
    // written.
    if (!write_sheet("lum_props2_gallery", dir + "/" + s.file, s.items, s.cams, s.o)) ++failed;
  }
  // The exit code tells a calling script whether any sheet failed, not how many.
  return failed ? 1 : 0;
}
