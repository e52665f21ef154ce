#include "main/automation/on_foot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <unordered_set>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/physics/collision_object.h"
#include "game/game.h"
#include "main/main_scene.h"
#include "missions/mission_director.h"
#include "ui/game_ui.h"
#include "world/world.h"

namespace lum {

namespace {
constexpr std::uint32_t MASK = 1u | 4u;  // what the hero's body collides with
constexpr int DIRS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

float hdist(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
int idx(float v) { return int(std::floor(v / FootGrid::CELL + 0.5f)); }
}  // namespace

FootGrid::FootGrid(PhysicsWorld& pw, const World& w, std::vector<const CollisionObject3D*> skip, Body body,
                   bool water_free)
    : pw_(pw), world_(w), skip_(std::move(skip)), body_(body), water_free_(water_free) {}

const FootGrid::Cell& FootGrid::cell(int ix, int iz, float ref_y) {
  const Key k = key(ix, iz);
  if (auto it = cells_.find(k); it != cells_.end()) return it->second;
  const float x = float(ix) * CELL, z = float(iz) * CELL;
  Cell c;
  // The top of whatever lies under a head's height above the ground we come from.
  const float th = world_.get_height(x, z);
  float y = th;
  vec3 n(0.0f, 1.0f, 0.0f);
  const auto hit = pw_.ray_cast(vec3(x, ref_y + 2.2f, z), vec3(x, std::min(ref_y, th) - 30.0f, z), MASK,
                                Exclude(skip_.data(), skip_.size()));
  if (hit && hit->point.y >= th - 0.05f) {
    y = hit->point.y;
    n = hit->normal;
  } else {
    const float e = 0.25f;
    n = glm::normalize(vec3(world_.get_height(x - e, z) - world_.get_height(x + e, z), 2.0f * e,
                            world_.get_height(x, z - e) - world_.get_height(x, z + e)));
    if (th > ref_y + 2.2f) y = th;  // a wall of ground: the rise rejects it
  }
  c.y = y;
  c.steep = n.y < std::cos(body_.max_angle);
  c.slope = n.y > 0.05f ? std::sqrt(std::max(0.0f, 1.0f - n.y * n.y)) / n.y : 100.0f;
  const vec2 across(-n.x, -n.z);
  c.grad = glm::length(across) > 1e-6f ? glm::normalize(across) * c.slope : vec2(0.0f);
  bool open = true;
  if (!water_free_) {
    // The hero halts short of deep water: ground at its brink is no way either.
    for (const auto& d : DIRS)
      if (world_.get_height(x + float(d[0]) * CELL, z + float(d[1]) * CELL) < World::DEEP_WATER) open = false;
    if (th < World::DEEP_WATER) open = false;
    c.wet = !open;
  }
  if (open) {
    // The body's room above the step height: anything there stops the capsule.
    std::vector<const CollisionObject3D*> ex = skip_;
    if (const auto* t = world_.terrain_body()) ex.push_back(t);
    if (const auto* s = world_.water_surface()) ex.push_back(s);
    const float r = body_.radius + body_.margin;
    // From the step height to the head: a wall the capsule stands in is found too, which a
    // sweep starting inside it would miss.
    const float h = body_.height - body_.step;
    open = !pw_.capsule_overlaps(vec3(x, y + body_.step + 0.5f * h, z), r, h, MASK, Exclude(ex.data(), ex.size()));
  }
  c.open = open;
  return cells_.emplace(k, c).first->second;
}

bool FootGrid::edge(const Cell& a, const Cell& b, float dist, vec2 dir) const {
  if (!b.open) return false;
  const float rise = b.y - a.y;
  if (a.steep) return rise < 0.02f;  // sliding: only downhill
  if (rise <= body_.step) return true;
  if (b.steep) return false;
  // A rise beyond a step is a slope the body walks up, never a ledge: the ground's own slope
  // in the way it goes must account for it (the side of a ramp is a ledge).
  const float along = std::max(glm::dot(a.grad, dir), glm::dot(b.grad, dir));
  const float slope = std::clamp(along, 0.0f, std::tan(body_.max_angle));
  return rise <= body_.step + dist * slope;
}

bool FootGrid::clear_at(float x, float y, float z) {
  std::vector<const CollisionObject3D*> ex = skip_;
  if (const auto* s = world_.water_surface()) ex.push_back(s);
  const float r = body_.radius + body_.margin, h = body_.height - body_.step;
  if (world_.get_height(x, z) > y + body_.step) return false;
  return !pw_.capsule_overlaps(vec3(x, y + body_.step + 0.5f * h, z), r, h, MASK, Exclude(ex.data(), ex.size()));
}

bool FootGrid::walks_off(int ix, int iz, int dir) {
  // Off the edge of something higher: across the cell beside it, blocked at its own ground
  // but free at this height, and down onto the one beyond.
  const Cell a = cell(ix, iz, 0.0f);
  if (!a.open || a.steep) return false;
  const int mx = ix + DIRS[dir][0], mz = iz + DIRS[dir][1];
  const Cell mid = cell(mx, mz, a.y);
  if (mid.open || mid.y > a.y - body_.step) return false;
  const Cell far = cell(mx + DIRS[dir][0], mz + DIRS[dir][1], a.y);
  if (!far.open || far.y > a.y - body_.step) return false;
  return clear_at(float(mx) * CELL, a.y, float(mz) * CELL);
}

template <class F>
void FootGrid::neighbours(int ix, int iz, const Cell& c, bool reverse, F&& f) {
  for (int i = 0; i < 4; ++i) {
    if (!reverse) {
      if (walks_off(ix, iz, i)) f(ix + 2 * DIRS[i][0], iz + 2 * DIRS[i][1], 2.0f * CELL);
    } else {
      const int ax = ix - 2 * DIRS[i][0], az = iz - 2 * DIRS[i][1];
      if (cells_.count(key(ax, az)) && walks_off(ax, az, i)) f(ax, az, 2.0f * CELL);
    }
  }
  for (int i = 0; i < 8; ++i) {
    const int nx = ix + DIRS[i][0], nz = iz + DIRS[i][1];
    const bool diag = i >= 4;
    const float dist = diag ? CELL * 1.41421356f : CELL;
    const Cell b = cell(nx, nz, c.y);
    if (diag) {
      // No cutting of corners, nor of a ledge's corner above a step: the body's side meets it.
      const Cell o1 = cell(ix + DIRS[i][0], iz, c.y);
      const Cell o2 = cell(ix, iz + DIRS[i][1], c.y);
      const float top = std::max(c.y, b.y) + body_.step;
      if (!o1.open || !o2.open || o1.y > top || o2.y > top) continue;
    }
    const vec2 dir = glm::normalize(vec2(float(DIRS[i][0]), float(DIRS[i][1])));
    if (reverse ? !(b.open && edge(b, c, dist, -dir)) : !edge(c, b, dist, dir)) continue;
    f(nx, nz, dist);
  }
}

bool FootGrid::standable(const vec3& p) {
  const Cell& c = cell(idx(p.x), idx(p.z), p.y);
  return c.open && !c.steep;
}

std::optional<std::vector<vec3>> FootGrid::path(const vec3& from, const vec3& to, float reach,
                                                std::size_t max_cells) {
  struct Item {
    float f, g;
    Key k;
    bool operator<(const Item& o) const { return f > o.f; }
  };
  const int sx = idx(from.x), sz = idx(from.z);
  const Key start = key(sx, sz);
  cell(sx, sz, from.y);
  std::unordered_map<Key, std::pair<Key, float>> seen;  // parent, cost so far
  std::priority_queue<Item> open;
  auto h = [&](int ix, int iz) { return std::hypot(float(ix) * CELL - to.x, float(iz) * CELL - to.z); };
  seen[start] = {start, 0.0f};
  open.push({h(sx, sz), 0.0f, start});
  std::size_t expanded = 0;
  last_expanded_ = 0;
  while (!open.empty() && expanded < max_cells) {
    last_expanded_ = expanded + 1;
    const Item it = open.top();
    open.pop();
    const auto s = seen.find(it.k);
    if (s == seen.end() || it.g > s->second.second + 1e-4f) continue;
    ++expanded;
    const int ix = int(it.k >> 32), iz = int(std::int32_t(std::uint32_t(it.k & 0xffffffff)));
    const Cell c = cells_.at(it.k);
    const vec3 p(float(ix) * CELL, c.y, float(iz) * CELL);
    if (c.open && !c.steep && hdist(p, to) <= reach && std::abs(p.y - to.y) <= 2.5f) {
      std::vector<vec3> out;
      for (Key k = it.k;; k = seen[k].first) {
        const int kx = int(k >> 32), kz = int(std::int32_t(std::uint32_t(k & 0xffffffff)));
        out.push_back(vec3(float(kx) * CELL, cells_.at(k).y, float(kz) * CELL));
        if (k == start) break;
      }
      std::reverse(out.begin(), out.end());
      return out;
    }
    neighbours(ix, iz, c, false, [&](int nx, int nz, float d) {
      const Key nk = key(nx, nz);
      const float g = it.g + d;
      auto f = seen.find(nk);
      if (f != seen.end() && f->second.second <= g) return;
      seen[nk] = {it.k, g};
      // A little greedy: the shortest path matters less than finding one soon.
      open.push({g + 1.2f * h(nx, nz), g, nk});
    });
  }
  return std::nullopt;
}

std::vector<vec3> FootGrid::pockets(const vec3& from, float radius) {
  const int sx = idx(from.x), sz = idx(from.z);
  const Key start = key(sx, sz);
  cell(sx, sz, from.y);
  auto inside = [&](int ix, int iz) {
    return std::hypot(float(ix - sx), float(iz - sz)) * CELL <= radius;
  };
  // Forward: everything the hero can get to inside the circle.
  std::unordered_set<Key> reach{start};
  std::vector<std::pair<int, int>> todo{{sx, sz}}, rim;
  while (!todo.empty()) {
    const auto [ix, iz] = todo.back();
    todo.pop_back();
    if (std::hypot(float(ix - sx), float(iz - sz)) * CELL > radius - CELL) rim.push_back({ix, iz});
    const Cell c = cells_.at(key(ix, iz));
    neighbours(ix, iz, c, false, [&](int nx, int nz, float) {
      if (!inside(nx, nz)) return;
      if (reach.insert(key(nx, nz)).second) todo.push_back({nx, nz});
    });
  }
  // Backward: what can get back to the start or out past the rim.
  std::unordered_set<Key> back{start};
  todo = {{sx, sz}};
  for (const auto& r : rim)
    if (back.insert(key(r.first, r.second)).second) todo.push_back(r);
  while (!todo.empty()) {
    const auto [ix, iz] = todo.back();
    todo.pop_back();
    const Cell c = cells_.at(key(ix, iz));
    neighbours(ix, iz, c, true, [&](int nx, int nz, float) {
      const Key nk = key(nx, nz);
      if (!reach.count(nk)) return;
      if (back.insert(nk).second) todo.push_back({nx, nz});
    });
  }
  std::vector<vec3> out;
  for (Key k : reach) {
    if (back.count(k)) continue;
    const int kx = int(k >> 32), kz = int(std::int32_t(std::uint32_t(k & 0xffffffff)));
    out.push_back(vec3(float(kx) * CELL, cells_.at(k).y, float(kz) * CELL));
  }
  std::sort(out.begin(), out.end(), [&](const vec3& a, const vec3& b) { return hdist(a, from) < hdist(b, from); });
  return out;
}

std::string FootGrid::map(const vec3& centre, int half, const std::vector<vec3>& marks) {
  const int cx = idx(centre.x), cz = idx(centre.z);
  std::unordered_set<Key> marked;
  for (const vec3& m : marks) marked.insert(key(idx(m.x), idx(m.z)));
  char head[96];
  std::snprintf(head, sizeof head, "         chão %.1f m, terreno %.1f m\n", cell(cx, cz, centre.y).y,
                world_.get_height(centre.x, centre.z));
  std::string out = head;
  for (int iz = cz - half; iz <= cz + half; ++iz) {
    for (int ix = cx - half; ix <= cx + half; ++ix) {
      const Cell& c = cell(ix, iz, centre.y);
      char ch = c.open ? (c.steep ? '/' : '.') : (c.wet ? '~' : '#');
      if (marked.count(key(ix, iz))) ch = 'o';
      if (ix == cx && iz == cz) ch = '@';
      out += ch;
    }
    out += '\n';
  }
  return out;
}

// ---------------------------------------------------------------- the check

namespace {
constexpr float POCKET_RADIUS = 14.0f;

// The grid sees characters where they stand, so that a walk steers round one in the way. With
// `past_wanderers` it does not see those wandering about: one standing on the hero's start is
// in the way for a moment, not a wall that decides whether a place can be reached.
FootGrid grid_for(Main& m, float margin = 0.12f, bool past_wanderers = false) {
  std::vector<const CollisionObject3D*> skip{m.player};
  if (Node* root = m.player->tree() ? m.player->tree()->root() : nullptr; root && past_wanderers)
    root->walk([&](Node* n) {
      if (const auto* npc = dynamic_cast<const NPC*>(n); npc && npc->mode == "wander") skip.push_back(npc);
    });
  FootGrid::Body b;
  b.radius = m.player->capsule_radius();
  b.height = m.player->capsule_height();
  b.step = m.player->max_step_height;
  b.max_angle = m.player->floor_max_angle;
  b.margin = margin;
  const Game* g = Game::get();
  return FootGrid(*PhysicsWorld::of(m.player), *m.world, skip, b, g && g->has_flag("andar_sobre_aguas"));
}
}  // namespace

Task<bool> OnFootCheck::before_step(Main& m, std::string label, vec3 target, float reach) {
  if (!m.player || !m.world || !m.director || m.player->is_seated() || !m.director->boat_state().empty() ||
      !PhysicsWorld::of(m.player))
    co_return false;
  const Game* g = Game::get();
  FootLeg leg;
  leg.phase = g ? g->phase : std::string();
  leg.label = label;
  leg.from = m.player->global_position();
  leg.to = target;
  FootGrid grid = grid_for(m);
  // The hero's feet: a step is taken from the ground under them.
  const vec3 feet = leg.from;
  const float near = std::max(0.5f, reach - 0.1f);
  auto path_from = [&](FootGrid& g, const vec3& from) {
    auto found = g.path(from, target, near);
    if (!found && !g.standable(from)) {
      FootGrid past = grid_for(m, 0.12f, true);
      found = past.path(from, target, near);
    }
    return found;
  };
  if (hdist(feet, target) <= reach) {
    leg.found = leg.walked = true;
  } else if (auto p = path_from(grid, feet)) {
    leg.found = true;
    for (std::size_t i = 1; i < p->size(); ++i) leg.length += glm::distance((*p)[i - 1], (*p)[i]);
    // A character that wanders into the way is walked around: a new path from where the body
    // stopped, as a player would steer, a few times over.
    std::vector<vec3> way = *p;
    for (int attempt = 0; attempt < 4 && !leg.walked && !leg.held; ++attempt) {
      if (attempt > 0) {
        FootGrid again = grid_for(m);
        const auto q = path_from(again, m.player->global_position());
        if (!q) break;
        way = *q;
      }
      Task<int> w = walk(m, way, target, reach);
      const int r = co_await w;
      leg.walked = r == 1;
      leg.held = r == 2;
    }
    if (leg.held) {
      leg.note = "a cena segura o herói";
    } else if (!leg.walked) {
      const vec3 at = m.player->global_position();
      char buf[192];
      const Player* pl = m.player;
      std::snprintf(buf, sizeof buf, "o corpo parou em (%.1f, %.1f) alvo=%d chão=%d v=%.2f trava=%d", at.x, at.z,
                    int(pl->has_move_target), int(pl->is_on_floor()), glm::length(pl->velocity),
                    int(pl->controls_locked()));
      leg.note = buf;
      for (const SlideCollision& c : pl->slide_collisions()) {
        std::snprintf(buf, sizeof buf, " toca %s n=(%.2f, %.2f, %.2f) y=%.2f", c.body ? c.body->name().c_str() : "-",
                      c.normal.x, c.normal.y, c.normal.z, c.point.y - at.y);
        leg.note += buf;
      }
      {
        const vec3 d = pl->move_target - at;
        const vec3 ahead = at + glm::normalize(vec3(d.x, 0.0f, d.z)) * 0.9f;
        std::snprintf(buf, sizeof buf, " água à frente %.2f", m.world->get_height(ahead.x, ahead.z));
        leg.note += buf;
      }
      FootGrid fresh = grid_for(m);
      leg.map = fresh.map(at, 12, way);
    }
  } else {
    const vec3 s = feet;
    char buf[160];
    std::snprintf(buf, sizeof buf, "nenhum caminho (%zu células vistas, início %s)", grid.last_expanded(),
                  grid.standable(s) ? "livre" : "bloqueado");
    leg.note = buf;
  }
  for (const vec3& around : {leg.from, target}) {
    FootGrid fresh = grid_for(m, 0.0f);
    const auto pk = fresh.pockets(around, POCKET_RADIUS);
    if (pk.empty()) continue;
    // The grid proposes, the body decides: set down in the pocket, does it walk out?
    Task<bool> t = leaves(m, pk);
    if (co_await t) {
      ++leg.refuted;
      continue;
    }
    if (leg.pockets == 0) {
      leg.pocket_at = pk.front();
      leg.map = fresh.map(pk.front(), 16, pk);
    }
    leg.pockets += int(pk.size());
  }
  const bool arrived = leg.walked;
  legs.push_back(leg);
  co_return arrived;
}

Task<int> OnFootCheck::walk(Main& m, std::vector<vec3> path, vec3 target, float reach) {
  // Waypoints every metre, and the last cell.
  std::vector<vec3> wps;
  for (std::size_t i = 2; i < path.size(); i += 2) wps.push_back(path[i]);
  if (wps.empty() || wps.back() != path.back()) wps.push_back(path.back());
  Player* p = m.player;
  std::size_t next = 0;
  float best = 1e9f;
  int since_best = 0, frames = 0, held = 0;
  const int limit = int(60.0f * (float(path.size()) * FootGrid::CELL / 3.0f + 20.0f));
  while (next < wps.size()) {
    if (m._dialogue_open()) {
      Task<void> d = m._auto_dialogue();
      co_await d;
    }
    p = m.player;
    if (!p) co_return 0;
    // A scene, a notice or a seat holds the hero: the walk waits, as a player would.
    if (p->controls_locked() || p->cinematic || (m.ui && m.ui->has_pending_popup())) {
      if (m.ui && m.ui->stage_popup_shown()) m.ui->_close_stage_popup();
      if (++held > 60 * 40) co_return 2;  // a scene of the story, not the ground
      Task<void> step = m._physics_steps(1);
      co_await step;
      continue;
    }
    const vec3 at = p->global_position();
    if (hdist(at, target) <= reach) co_return 1;
    const vec3 wp = wps[next];
    const float d = hdist(at, wp);
    if (d < (next + 1 == wps.size() ? 0.4f : 0.7f)) {
      ++next;
      best = 1e9f;
      since_best = 0;
      continue;
    }
    if (d < best - 0.05f) {
      best = d;
      since_best = 0;
    } else if (++since_best > 90 || ++frames > limit) {
      co_return 0;
    }
    ++frames;
    if (!p->has_move_target || p->move_target != wp) p->walk_to(wp, true);
    Task<void> step = m._physics_steps(1);
    co_await step;
  }
  p = m.player;
  co_return p && hdist(p->global_position(), target) <= reach + 0.5f ? 1 : 0;
}

Task<bool> OnFootCheck::leaves(Main& m, std::vector<vec3> pocket) {
  Player* p = m.player;
  if (!p) co_return false;
  const vec3 back = p->global_position();
  const float back_yaw = p->yaw;
  bool out = true;
  // Its nearest, middle and farthest cells: from each the body must get clear of every cell.
  const std::size_t picks[3] = {0, pocket.size() / 2, pocket.size() - 1};
  for (std::size_t pi = 0; pi < 3 && out; ++pi) {
    const vec3 at = pocket[picks[pi]];
    p->teleport(at + vec3(0.0f, 0.3f, 0.0f));
    Task<void> settle = m._physics_steps(20);
    co_await settle;
    p = m.player;
    if (!p) co_return false;
    if (hdist(p->global_position(), at) > 0.4f) continue;  // the body does not even stand there
    bool left = false;
    for (int d = 0; d < 8 && !left; ++d) {
      p->teleport(at + vec3(0.0f, 0.3f, 0.0f));
      const float a = float(TAU) * float(d) / 8.0f;
      p->walk_to(at + vec3(std::cos(a), 0.0f, std::sin(a)) * 4.0f, true);
      Task<void> go = m._physics_steps(90);
      co_await go;
      p = m.player;
      if (!p) co_return false;
      const vec3 q = p->global_position();
      float nearest = 1e9f;
      for (const vec3& c : pocket) nearest = std::min(nearest, hdist(c, q));
      left = nearest > 1.0f && p->is_on_floor();
    }
    out = left;
  }
  p->teleport(back);
  p->yaw = back_yaw;
  co_return out;
}

std::string OnFootCheck::table() const {
  std::string out;
  char buf[320];
  for (const FootLeg& l : legs) {
    std::snprintf(buf, sizeof buf, "ONFOOT %-8s %-30s (%7.1f, %7.1f) -> (%7.1f, %7.1f)  caminho %6.1f m  %s  bolsões %d%s%s%s\n",
                  l.phase.c_str(), l.label.c_str(), l.from.x, l.from.z, l.to.x, l.to.z, l.length,
                  !l.found ? "SEM CAMINHO" : (l.walked ? "andou" : (l.held ? "cena" : "NÃO ANDOU")), l.pockets,
                  l.refuted ? " (o corpo saiu do que a grade via)" : "", l.note.empty() ? "" : "  ", l.note.c_str());
    out += buf;
    if (l.pockets > 0) {
      std::snprintf(buf, sizeof buf, "         bolsão mais perto em (%.1f, %.1f, %.1f)\n", l.pocket_at.x, l.pocket_at.y,
                    l.pocket_at.z);
      out += buf;
    }
    out += l.map;
  }
  return out;
}

int OnFootCheck::failures() const {
  return int(std::count_if(legs.begin(), legs.end(), [](const FootLeg& l) { return !l.ok(); }));
}

}  // namespace lum
