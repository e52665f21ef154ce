/*
 * Turns collider state into coloured world-space line segments. debug_lines walks the world's
 * bodies and append_debug_lines asks for a ShapeInfo per collider, then writes its outline through
 * a LineWriter into one shared surface. Height fields also go back to the Bullet object for their
 * vertices. CollisionDebugView::refresh resets its own transform, syncs the world and then
 * installs a newly built mesh, in that order.
 */
#include "engine/physics/debug_draw.h"

#include <bit>
#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace lum {

Color debug_layer_color(std::uint32_t layer) {
  static const Color colors[] = {
      {0.2f, 0.9f, 0.3f, 1.0f},  // 1
      {0.2f, 0.6f, 1.0f, 1.0f},  // 2
      {1.0f, 0.6f, 0.1f, 1.0f},  // 4
      {0.9f, 0.2f, 0.9f, 1.0f},  // 8
  };
  // Zero has no lowest bit, so it gets a grey of its own.
  if (layer == 0) return {0.8f, 0.8f, 0.8f, 1.0f};
  // Layer 6 is binary 110, so its lowest bit is 1 and it takes the second colour. Layer 16 gives
  // bit 4, past the table, and turns yellow.
  int bit = std::countr_zero(layer);
  return bit < 4 ? colors[bit] : Color(1.0f, 1.0f, 0.2f, 1.0f);
}

namespace {

struct LineWriter {
  Surface& s;
  Color color;
  void line(const vec3& a, const vec3& b) {
    // The index starts from what the surface already holds, so several bodies can append to it.
    // Vertices are not shared between segments, which lets neighbouring lines differ in colour.
    auto i = std::uint32_t(s.positions.size());
    s.positions.push_back(a);
    s.positions.push_back(b);
    s.colors.push_back(color);
    s.colors.push_back(color);
    s.indices.push_back(i);
    s.indices.push_back(i + 1);
  }
  // A circle of radius r in the plane spanned by u and v around c.
  void circle(const Transform3D& t, const vec3& c, const vec3& u, const vec3& v, float r, int seg) {
    for (int k = 0; k < seg; ++k) {
      // The last segment ends at a full turn, which closes the ring.
      float a0 = float(TAU) * float(k) / float(seg), a1 = float(TAU) * float(k + 1) / float(seg);
      line(t.xform(c + (u * std::cos(a0) + v * std::sin(a0)) * r), t.xform(c + (u * std::cos(a1) + v * std::sin(a1)) * r));
    }
  }
  // Rings at both ends of a y-axis tube of radius r reaching hh either side, joined by four lines.
  void tube(const Transform3D& t, float r, float hh, int seg) {
    const vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    circle(t, Y * hh, X, Z, r, seg);
    circle(t, -Y * hh, X, Z, r, seg);
    for (int k = 0; k < 4; ++k) {
      float a = float(TAU) * float(k) / 4.0f;
      vec3 o = (X * std::cos(a) + Z * std::sin(a)) * r;
      line(t.xform(o + Y * hh), t.xform(o - Y * hh));
    }
  }
};

void box(LineWriter& w, const Transform3D& t, const vec3& size) {
  vec3 h = size * 0.5f;
  // Bits 0, 1 and 2 of the corner number choose the positive side in x, y and z.
  auto corner = [&](int i) { return t.xform(vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)); };
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // An edge joins corners that differ in one bit, and is drawn from the one where that bit is
      // clear. Corner 1 joins 3 and 5, corner 7 starts nothing, and the 12 edges come out once
      // each.
      if (!(i & bit)) w.line(corner(i), corner(i | bit));
    }
  }
}

}  // namespace

void append_debug_lines(Surface& lines, const CollisionObject3D& body, const DebugDrawOptions& opt) {
  lines.primitive = PrimitiveType::Lines;
  const vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  // Smaller settings are raised to four, so the half circles of a capsule, built from seg / 2
  // pieces, have at least two.
  const int seg = std::max(opt.circle_segments, 4);
  for (std::size_t i = 0; i < body.shape_count(); ++i) {
    ShapeInfo info = body.shape_info(int(i));
    if (!info.enabled && !opt.include_disabled) continue;
    LineWriter w{lines, info.enabled ? debug_layer_color(info.layer) : opt.disabled_color};
    const Transform3D& t = info.global;
    switch (info.kind) {
      case ShapeKind::Box:
        box(w, t, info.extents);
        break;
      case ShapeKind::Cylinder: {
        w.tube(t, info.extents.x, info.extents.y * 0.5f, seg);
        break;
      }
      case ShapeKind::Sphere: {
        float r = info.extents.x;
        w.circle(t, vec3(0), X, Z, r, seg);
        w.circle(t, vec3(0), X, Y, r, seg);
        w.circle(t, vec3(0), Y, Z, r, seg);
        break;
      }
      case ShapeKind::Capsule: {
        // The height includes the caps, so hh is half of the straight part: a height of 1.75 with
        // radius 0.35 gives 0.875 - 0.35 = 0.525.
        float r = info.extents.x, hh = info.extents.y * 0.5f - r;
        w.tube(t, r, hh, seg);
        // Half circles over the caps, in two planes.
        for (int k = 0; k < seg / 2; ++k) {
          float a0 = float(PI) * float(k) / float(seg / 2), a1 = float(PI) * float(k + 1) / float(seg / 2);
          for (const vec3& u : {X, Z}) {
            w.line(t.xform(Y * hh + (u * std::cos(a0) + Y * std::sin(a0)) * r),
                   t.xform(Y * hh + (u * std::cos(a1) + Y * std::sin(a1)) * r));
            w.line(t.xform(-Y * hh + (u * std::cos(a0) - Y * std::sin(a0)) * r),
                   t.xform(-Y * hh + (u * std::cos(a1) - Y * std::sin(a1)) * r));
          }
        }
        break;
      }
      case ShapeKind::HeightField: {
        // Read the samples back through Bullet's own vertices, so the outline shows what collides.
        auto* hf = static_cast<const btHeightfieldTerrainShape*>(body.bt_object(int(i))->getCollisionShape());
        // The object's transform contains the offset that undoes Bullet's vertical centring and
        // info.global does not, so these vertices need this one.
        const btTransform& bt = body.bt_object(int(i))->getWorldTransform();
        // The extents hold cells, one fewer than the samples along a side.
        int gw = int(info.extents.x) + 1, gd = int(info.extents.z) + 1;
        int step = std::max(opt.height_field_step, 1);
        // Brings the focus into the grid's space, where one unit is one cell.
        vec3 focus = t.affine_inverse().xform(opt.focus);
        float r = opt.height_field_radius;
        // With 601 samples, the focus at 0 and a radius of 40, x runs from sample 260 to 340. The
        // drawn area is a square, cut off at the grid's edges.
        int x0 = std::clamp(int(std::floor(focus.x - r + float(gw - 1) * 0.5f)), 0, gw - 1);
        int x1 = std::clamp(int(std::ceil(focus.x + r + float(gw - 1) * 0.5f)), 0, gw - 1);
        int z0 = std::clamp(int(std::floor(focus.z - r + float(gd - 1) * 0.5f)), 0, gd - 1);
        int z1 = std::clamp(int(std::ceil(focus.z + r + float(gd - 1) * 0.5f)), 0, gd - 1);
        auto vertex = [&](int x, int z) {
          btVector3 v;
          hf->getVertex(x, z, v);
          return from_bt(bt * v);
        };
        for (int z = z0; z <= z1; z += step) {
          for (int x = x0; x <= x1; x += step) {
            // Lines stop at the last whole step: from 0 to 10 with a step of 4, the samples 0, 4
            // and 8 are joined and the strip beyond 8 is left out.
            if (x + step <= x1) w.line(vertex(x, z), vertex(x + step, z));
            if (z + step <= z1) w.line(vertex(x, z), vertex(x, z + step));
          }
        }
        break;
      }
    }
  }
}

std::shared_ptr<Mesh> debug_lines(const PhysicsWorld& world, const DebugDrawOptions& opt) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "physics_debug";
  Surface& s = mesh->add_surface();
  s.primitive = PrimitiveType::Lines;
  s.name = "colliders";
  for (const CollisionObject3D* b : world.bodies()) append_debug_lines(s, *b, opt);
  // Comes after the surface has been filled, so the mesh is announced with its final contents.
  mesh->changed();
  return mesh;
}

CollisionDebugView::CollisionDebugView(std::string name) : MeshInstance3D(std::move(name)) {
  cast_shadows = false;
  material_override = line_material();
}

// Built on first use and then shared by all the views, so a change to it shows in each of them.
std::shared_ptr<Material> CollisionDebugView::line_material() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->unshaded = true;
    mat->use_vertex_color = true;
    mat->receive_fog = false;
    mat->cull = CullMode::Disabled;
    // Drawn with the transparent objects, last of all and through everything.
    mat->blend = BlendMode::Alpha;
    mat->depth_test = false;
    mat->depth_write = false;
    mat->render_priority = 1000;
    return mat;
  }();
  return m;
}

void CollisionDebugView::refresh() {
  const Transform3D& g = global_transform();
  // The lines are already in world space, so any transform on the node would move them a second
  // time. The test avoids setting the transform again on frames where it is identity.
  if (g.basis != mat3(1.0f) || g.origin != vec3(0.0f)) set_global_transform(Transform3D());
  PhysicsWorld* w = PhysicsWorld::of(this);
  if (!w) {
    // Outside a world the old outlines are dropped, so none linger for colliders that can no
    // longer be read.
    mesh.reset();
    return;
  }
  w->sync();
  mesh = debug_lines(*w, options);
}

// Runs whatever live says, so a view that is not live still starts with one set of lines.
void CollisionDebugView::ready() { refresh(); }

void CollisionDebugView::process(double) {
  if (live) refresh();
}

}  // namespace lum
