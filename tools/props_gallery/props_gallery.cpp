// Draws the Eden and Noah prop libraries and the animal and bird meshes into contact sheets:
// lum_props_gallery [--out-dir=folder]. One row per model, one column per camera (front,
// three-quarter, side, back).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/render/visual.h"
#include "phases/eden/eden_props.h"
#include "phases/noe/noe_props.h"
#include "tools/gallery/gallery.h"
#include "tools/props_gallery/sheet_parts.h"
#include "world/animal_meshes.h"

namespace lum {
namespace {

using E = EdenProps;
using N = NoeProps;
using namespace sheets;

// Composes groups of props, most of them small scenes that show how parts fit together, and writes
// each list of them to one sheet. The functions passed to group run when the gallery asks for the
// node, and they use put to hang meshes under the group's root with a position, a rotation in
// degrees and, if one is given, a material that replaces the mesh's own. The sheet function adds
// the folder and extension, renders, and counts failures in a variable owned by main. Each list is
// built just before its sheet is rendered and released afterwards, and main turns the count into
// the exit code.
MeshInstance3D* put(Node3D& parent, MeshPtr mesh, const vec3& pos = vec3(0.0f), const vec3& rot_deg = vec3(0.0f),
                    std::shared_ptr<Material> mat = nullptr) {
  auto* mi = parent.add<MeshInstance3D>("Part", std::move(mesh));
  mi->set_position(pos);
  mi->set_rotation_degrees(rot_deg);
  if (mat) mi->material_override = std::move(mat);
  return mi;
}

// --- Eden

Items eden_camp() {
  return {group("campfire_flame",
                [](Node3D& g) {
                  put(g, E::campfire());
                  // The flame is a separate mesh set 0.05 above the campfire's origin. It is given
                  // the glow material explicitly, since put otherwise leaves the mesh with its
                  // own.
                  put(g, E::flame(), vec3(0, 0.05f, 0), vec3(0), Props::glow_material());
                }),
          group("piles_bedroll_hoe",
                [](Node3D& g) {
                  put(g, E::log_pile(), vec3(-1.2f, 0, 0));
                  put(g, E::stone_pile(), vec3(0.2f, 0, 0));
                  put(g, E::bedroll(), vec3(1.4f, 0, 0));
                  put(g, E::hoe(), vec3(2.4f, 0.5f, 0));
                }),
          group("hut_stages",
                [](Node3D& g) {
                  HutParts h = E::hut_parts();
                  // The stages are laid out in the order of KEYS, 5 units apart: -7.5, -2.5, 2.5
                  // and so on. A longer key list runs on to the right, and the start value must
                  // move to keep the row centred.
                  float x = -7.5f;
                  for (const char* key : HutParts::KEYS) {
                    put(g, h.at(key), vec3(x, 0, 0));
                    x += 5.0f;
                  }
                }),
          group("hut_finished", [](Node3D& g) {
            HutParts h = E::hut_parts();
            // Here the same parts all go to the origin, where they join into one hut, so this row
            // shows whether the separate stages fit each other.
            for (const char* key : HutParts::KEYS) put(g, h.at(key));
            put(g, E::hut_details());
          })};
}

Items eden_farm() {
  return {group("plot_stages",
                [](Node3D& g) {
                  // Five stages stand 3 units apart, from x -6 to 6. Sprouts and wheat do not
                  // bring their own soil, so each is placed over a tilled(true) plot at the same
                  // x.
                  put(g, E::plot_marker(), vec3(-6, 0, 0));
                  put(g, E::tilled(), vec3(-3, 0, 0));
                  put(g, E::tilled(true), vec3(0, 0, 0));
                  put(g, E::tilled(true), vec3(3, 0, 0));
                  put(g, E::sprouts(), vec3(3, 0, 0));
                  put(g, E::tilled(true), vec3(6, 0, 0));
                  put(g, E::wheat(), vec3(6, 0, 0));
                }),
          group("sheaf_stump_stones",
                [](Node3D& g) {
                  put(g, E::sheaf(), vec3(-1.5f, 0, 0));
                  put(g, E::stump(), vec3(-0.5f, 0, 0));
                  put(g, seeded(1, [](Rng& r) { return E::loose_stone(r); }), vec3(0.6f, 0, 0));
                  put(g, seeded(2, [](Rng& r) { return E::sacred_stone(r); }), vec3(1.7f, 0, 0));
                }),
          group("dry_trees",
                [](Node3D& g) {
                  // One generator serves all three trees, so they differ from each other, and each
                  // depends on what was drawn before it. Changing the order or adding a tree in
                  // front alters the later ones.
                  Rng r(4);
                  for (int i = 0; i < 3; ++i) put(g, E::dry_tree(r), vec3(-3.0f + 3.0f * float(i), 0, 0));
                }),
          group("altar", [](Node3D& g) {
            // Each stone carries its own position, so the altar's layout comes from the library
            // and only the assembly happens here.
            for (const AltarStone& s : E::altar_stones()) put(g, s.mesh, s.pos);
          })};
}

Items eden_garden() {
  return {group("gate_sword_cherubim",
                [](Node3D& g) {
                  put(g, E::eden_gate().mesh);
                  // The sword hangs at y 1.2 and z 0.6, in front of the gate, with the cherubim
                  // further forward at z 1.6 and 1.3 to either side.
                  put(g, E::flaming_sword(), vec3(0, 1.2f, 0.6f), vec3(0), Props::glow_material());
                  put(g, E::cherub(), vec3(-1.3f, 0, 1.6f), vec3(0), Props::glow_material());
                  put(g, E::cherub(), vec3(1.3f, 0, 1.6f), vec3(0), Props::glow_material());
                }),
          item("tree_of_life", E::tree_of_life()),
          group("garden_trees", [](Node3D& g) {
            Rng r(9);
            for (int i = 0; i < 3; ++i) put(g, E::garden_tree(r), vec3(-3.2f + 3.2f * float(i), 0, 0));
          })};
}

// --- Noah

// The whole ark: the bow third pitched, the others bare; the door down as the ramp, the
// shutter open.
void ark(Node3D& g, bool roof) {
  // The parts go in without offsets except for the door and shutter, because they are modelled in
  // one shared ark space. Giving a single part a position here would pull it out of line with the
  // rest.
  put(g, N::ark_frame());
  put(g, N::ark_floor());
  for (int s = 0; s < 3; ++s) {
    // Hull and walls take the same section index and the same pitched flag, so a section never
    // shows pitched planks on one and bare wood on the other.
    put(g, N::ark_hull(s, s == 2));
    put(g, N::ark_walls(s, s == 2));
  }
  // Leaving out the roof is the one difference between the two ark rows; it opens the view to the
  // furnishings placed below.
  if (roof) put(g, N::ark_roof());
  put(g, N::ark_interior());
  put(g, N::ark_storage_full());
  put(g, N::ark_birds());
  put(g, N::ark_lamps({-14, 0, 14}));
  // The door is placed at its hinge and then turned, so the 117 degrees swing it about that point.
  // The doorway row repeats this angle, so change both together.
  put(g, N::ark_door(), N::HINGE, vec3(117, 0, 0));
  // The shutter works the same way about its own pivot, 60 degrees open, and the window row
  // repeats that angle.
  put(g, N::ark_shutter(), N::shutter_pivot(), vec3(60, 0, 0));
}

Items noe_ark() {
  return {group("ark_door_open", [](Node3D& g) { ark(g, true); }),
          group("doorway_close",
                [](Node3D& g) {
                  // Section 1 alone is enough to show the door against its opening, without the
                  // rest of the ark in view.
                  put(g, N::ark_hull(1, false));
                  put(g, N::ark_walls(1, false));
                  put(g, N::ark_door(), N::HINGE, vec3(117, 0, 0));
                }),
          group("window_close",
                [](Node3D& g) {
                  // The window is shown on section 0, here pitched although the full ark above
                  // leaves this section bare.
                  put(g, N::ark_hull(0, true));
                  put(g, N::ark_walls(0, true));
                  put(g, N::ark_shutter(), N::shutter_pivot(), vec3(60, 0, 0));
                }),
          group("ark_inside_no_roof", [](Node3D& g) { ark(g, false); }),
          group("furnishings",
                [](Node3D& g) {
                  put(g, N::ark_floor());
                  put(g, N::ark_interior());
                  put(g, N::ark_storage_full());
                  put(g, N::ark_birds());
                  put(g, N::ark_lamps({-14, 0, 14}));
                }),
          group("ark_yard",
                [](Node3D& g) {
                  put(g, N::ark_stakes());
                  put(g, N::ark_blocks());
                  put(g, N::ark_frame());
                  put(g, N::ark_hull(0, false));
                  put(g, N::ark_scaffold());
                  put(g, N::ark_piles());
                }),
          group("thirds_bare_and_pitched", [](Node3D& g) {
            for (int s = 0; s < 3; ++s) {
              // The bare set goes to z -6 and the pitched set to z 6, 12 units apart, so both
              // finishes of each section can be compared. No x offset is needed, since the
              // sections already hold their places along the hull.
              put(g, N::ark_hull(s, false), vec3(0, 0, -6));
              put(g, N::ark_walls(s, false), vec3(0, 0, -6));
              put(g, N::ark_hull(s, true), vec3(0, 0, 6));
              put(g, N::ark_walls(s, true), vec3(0, 0, 6));
            }
          })};
}

Items noe_camp() {
  return {group("tents",
                [](Node3D& g) {
                  put(g, N::tent(rgb(0.85f, 0.78f, 0.62f)), vec3(-2.2f, 0, 0));
                  put(g, N::tent(rgb(0.26f, 0.21f, 0.18f)), vec3(2.2f, 0, 0));
                }),
          group("tar_works",
                [](Node3D& g) {
                  put(g, N::tar_cauldron(), vec3(-1.2f, 0, 0));
                  put(g, N::tar_pot(), vec3(0.6f, 0, 0));
                  put(g, N::tar_surface(0.85f), vec3(2.0f, 0.03f, 0));
                }),
          group("orchard",
                [](Node3D& g) {
                  // Both trees draw from this one generator in turn, so the second depends on the
                  // first.
                  Rng r(3);
                  put(g, N::fruit_tree(r), vec3(-1.8f, 0, 0));
                  put(g, N::fruit_tree(r), vec3(1.4f, 0, 0));
                  // The index goes to the basket as its argument and also sets its place, from x
                  // -1.6 to 1.6 in steps of 0.8, in a line in front of the trees.
                  for (int i = 0; i < 5; ++i) put(g, N::fruit_basket(std::uint64_t(i)), vec3(-1.6f + 0.8f * float(i), 0, 2.2f));
                }),
          group("vine_driftwood_leaf",
                [](Node3D& g) {
                  put(g, N::vine(), vec3(-1.2f, 0, 0));
                  Rng r(6);
                  put(g, N::driftwood(r), vec3(1.3f, 0, 0));
                  put(g, N::olive_leaf(), vec3(0.2f, 0.3f, 0.8f));
                }),
          group("cabin_stages",
                [](Node3D& g) {
                  CabinParts c = N::cabin_parts();
                  // Stages start at x -9 and step by 6, wider than the hut's 5; the finished row
                  // below stacks the same parts at the origin.
                  float x = -9.0f;
                  for (const char* key : CabinParts::KEYS) {
                    put(g, c.at(key), vec3(x, 0, 0));
                    x += 6.0f;
                  }
                }),
          group("cabin_finished",
                [](Node3D& g) {
                  CabinParts c = N::cabin_parts();
                  for (const char* key : CabinParts::KEYS) put(g, c.at(key));
                }),
          item("rainbow", N::rainbow(130, 16), Props::glow_material())};
}

// --- animals and birds

Items animals() {
  Items v;
  for (const char* sp : {"elefante", "camelo", "boi", "ovelha", "leao", "cervo", "jumento"}) {
    // Copying into a string makes the comparisons below test the text and not the pointer.
    std::string s = sp;
    // The name is captured by value because the function runs after this loop has ended; a
    // reference would then point to a string that no longer exists.
    v.push_back(group(s + "_m_f", [s](Node3D& g) {
      // The gap is half the distance between the pair: elephants stand 5.2 apart, camels 3.2 and
      // the others 2.2.
      const float gap = s == "elefante" ? 2.6f : s == "camelo" ? 1.6f : 1.1f;
      put(g, N::animal(s, false), vec3(-gap, 0, 0));
      put(g, N::animal(s, true), vec3(gap, 0, 0));
    }));
  }
  v.push_back(group("birds", [](Node3D& g) {
    const Color cols[] = {rgb(0.98f, 0.98f, 0.96f), rgb(0.1f, 0.1f, 0.12f), rgb(0.85f, 0.35f, 0.2f),
                          rgb(0.3f, 0.5f, 0.8f)};
    float x = -1.5f;
    for (const Color& c : cols) {
      auto* body = put(g, N::bird_body(c), vec3(x, 0.4f, 0));
      // This put takes no scale, so it is set on the returned instance. The wings are children of
      // the body and therefore take on its place and the 1.3 scale.
      body->set_scale(vec3(1.3f));
      auto* l = body->add<MeshInstance3D>("L", N::bird_wing(-1, c));
      // This call takes radians, unlike the degrees used by put: 0.5 is about 29 degrees. The
      // other wing uses the opposite sign to mirror the pose.
      l->set_rotation(vec3(0, 0, 0.5f));
      auto* r = body->add<MeshInstance3D>("R", N::bird_wing(1, c));
      r->set_rotation(vec3(0, 0, -0.5f));
      x += 1.0f;
    }
  }));
  return v;
}

// Callers pass a name without folder or extension. Unless told otherwise, a sheet gets the default
// cameras and cells of 360 by 300. The result is returned and also counted, and main relies on the
// count alone.
bool sheet(const std::string& dir, const std::string& name, const Items& items, int& failures,
           std::vector<GalleryCamera> cameras = default_gallery_cameras(), int cw = 360, int ch = 300) {
  GalleryOptions o;
  o.cell_width = cw;
  o.cell_height = ch;
  if (write_sheet("lum_props_gallery", dir + "/" + name + ".png", items, cameras, o)) return true;
  ++failures;
  return false;
}

}  // namespace
}  // namespace lum

int main(int argc, char** argv) {
  lum::Options opts(argc, argv);
  const std::string dir = opts.get("out-dir", ".");
  int failures = 0;
  lum::sheet(dir, "eden_camp_hut", lum::eden_camp(), failures);
  lum::sheet(dir, "eden_farm_trees_altar", lum::eden_farm(), failures);
  lum::sheet(dir, "eden_garden", lum::eden_garden(), failures);
  // The ark is long and low: two wide views per row, from the door side and from the window side.
  lum::sheet(dir, "noe_ark", lum::noe_ark(), failures,
             {{lum::vec3(0.45f, 0.35f, 1), 30.0f}, {lum::vec3(-0.6f, 0.45f, -1), 30.0f}}, 760, 400);
  // Index 3 is the fourth entry of noe_ark, the ark without its roof, which a view from above can
  // look into. Adding or moving rows ahead of it would silently put another model on this sheet.
  lum::sheet(dir, "noe_ark_from_above", {lum::noe_ark()[3]}, failures,
             {{lum::vec3(0.2f, 1.2f, 0.5f), 22.0f}, {lum::vec3(-0.5f, 0.9f, -0.3f), 22.0f}}, 1000, 700);
  lum::sheet(dir, "noe_camp_cabin", lum::noe_camp(), failures);
  lum::sheet(dir, "animals_birds", lum::animals(), failures);
  // Any failed sheet gives exit code 1, though all the sheets have been attempted by then.
  return failures == 0 ? 0 : 1;
}
