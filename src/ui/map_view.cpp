/*
 * Draws the world map with its roads, places, tracked target and hero, and turns a press into a
 * place_clicked signal. Drawing and picking share world_to_map, so a press matches the dots only
 * if press() gets the drawn rectangle's size and a position relative to its corner. Whether the
 * hero may travel is not decided in press(): the signal's receiver asks travel_check.
 */
#include "ui/map_view.h"

#include <cmath>

#include <imgui.h>

#include "actors/character_model.h"
#include "actors/player.h"
#include "engine/ui/theme.h"
#include "game/game.h"
#include "ui/ui_theme.h"
#include "world/world.h"

namespace lum {

namespace map {

// World x runs to the right and z downward; height is dropped. A point at x = -HALF lands on the
// left edge, and one beyond the edge is not clamped.
vec2 world_to_map(vec3 p, vec2 size) {
  return vec2((p.x + World::HALF) / World::SIZE, (p.z + World::HALF) / World::SIZE) * size;
}

// The distance is measured in map pixels, so the radius stays the same on a shrunken map. Where
// two places are in reach, the first in the list wins.
std::optional<std::string> pick_place(const std::vector<MapPlace>& places, vec2 size, vec2 press) {
  for (const MapPlace& p : places) {
    const vec2 m = world_to_map(vec3(p.pos.x, 0.0f, p.pos.y), size);
    if (glm::length(m - press) < PICK_RADIUS) return p.id;
  }
  return std::nullopt;
}

// The order of the tests picks the reason reported: an unvisited place gives NotVisited even when
// the hero is seated or the boat state is set.
Travel travel_check(bool visited, const std::string& boat_state, bool seated) {
  if (!visited) return Travel::NotVisited;
  if (!boat_state.empty()) return Travel::Boat;
  if (seated) return Travel::Seated;
  return Travel::Go;
}

// Yaw 0 gives (0, 1), down the map, and π/2 gives (1, 0), to the right.
vec2 hero_facing(float yaw) { return vec2(std::sin(yaw), std::cos(yaw)); }

// Swings between 6 and 10, once every π/2 of t.
float pulse_radius(double t) { return float(8.0 + 2.0 * std::sin(4.0 * t)); }

}  // namespace map

std::vector<map::MapPlace> MapView::places() const {
  std::vector<map::MapPlace> out;
  if (World* w = world.get())
    for (const auto& [id, def] : w->places) out.push_back({id, def.pos});
  return out;
}

void MapView::press(vec2 local, vec2 size) {
  if (!world.get()) return;
  if (auto id = map::pick_place(places(), size, local)) place_clicked.emit(*id);
}

static ImU32 col(Color c, float a = 1.0f) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a * a)); }
static ImVec2 iv(vec2 v) { return ImVec2(v.x, v.y); }

void MapView::draw(UiFrame& f, Rect r) {
  World* w = world.get();
  if (!w || !w->map_texture) return;
  ImDrawList* dl = f.draw_list();
  const float a = f.alpha();
  const Color frame(0.24f, 0.15f, 0.08f, 1.0f), ring(0.12f, 0.08f, 0.05f, 1.0f);
  dl->AddRectFilled(iv(r.pos - vec2(6)), iv(r.end() + vec2(6)), col(frame, a), 4.0f);
  theme::image(f, w->map_texture, r, Color(1.0f, 1.0f, 1.0f, a));
  auto at = [&](vec2 xz) { return r.pos + map::world_to_map(vec3(xz.x, 0.0f, xz.y), r.size); };
  for (const PathPolyline& road : w->paths)
    for (std::size_t i = 1; i < road.size(); ++i)
      dl->AddLine(iv(at(road[i - 1])), iv(at(road[i])), col(Color(0.42f, 0.3f, 0.18f, 0.5f), a), 2.0f);

  const Game* g = Game::get();
  const Fonts& fonts = f.fonts();
  for (const auto& [id, def] : w->places) {
    const bool visited = g && g->has_flag("visited:" + id);
    const vec2 p = at(def.pos);
    dl->AddCircleFilled(iv(p), 7.0f, col(ring, a), 20);
    dl->AddCircleFilled(iv(p), 5.0f,
                        col(visited ? Color(0.95f, 0.85f, 0.55f, 1.0f) : Color(0.5f, 0.45f, 0.4f, 1.0f), a), 20);
    const std::string label = visited ? def.name : "???";
    ImFont* font = fonts.regular(16);
    const vec2 ts = measure_text(font, 16.0f, label);
    draw_text_outlined(dl, font, 16.0f, p - vec2(ts.x * 0.5f, ts.y + 8.0f), Color(1.0f, 0.97f, 0.9f, a), label,
                       Color(0.05f, 0.03f, 0.02f, 0.9f * a), 2.0f);
  }

  if (auto t = g ? g->tracked_target() : std::nullopt) {
    const vec2 c = r.pos + map::world_to_map(*t, r.size);
    dl->AddCircleFilled(iv(c), map::pulse_radius(_t), col(Color(gui::GOLD.r, gui::GOLD.g, gui::GOLD.b, 0.35f), a), 28);
    std::vector<vec2> star;
    const float outer = 9.0f, inner = outer * 0.45f;
    // Ten corners 36 degrees apart, alternating between radius 9 and 4.05, make a five-pointed
    // star; the first points straight up because y grows downward.
    for (int i = 0; i < 10; ++i) {
      const float ang = float(i) * 3.14159265f / 5.0f;
      const float rad = (i % 2) ? inner : outer;
      star.push_back(c + vec2(std::sin(ang), -std::cos(ang)) * rad);
    }
    theme::fill_polygon(dl, star, theme::with_alpha(gui::GOLD, a), Color(0.3f, 0.2f, 0.05f, a), 1.2f);
  }

  if (Node3D* pl = player.get()) {
    const vec3 pos = pl->global_position();
    float yaw = 0.0f;
    // The heading comes from the model's rotation, not the node's; without a model the arrow keeps
    // yaw 0 and points down the map.
    if (auto* hero = dynamic_cast<Player*>(pl); hero && hero->model) yaw = hero->model->rotation().y;
    const vec2 c = r.pos + map::world_to_map(pos, r.size);
    const vec2 fwd = map::hero_facing(yaw);
    const vec2 side(-fwd.y, fwd.x);
    const std::vector<vec2> arrow = {c + fwd * 11.0f, c - fwd * 7.0f + side * 7.0f, c - fwd * 3.5f,
                                     c - fwd * 7.0f - side * 7.0f};
    theme::fill_polygon(dl, arrow, Color(1.0f, 1.0f, 1.0f, a), Color(0.08f, 0.05f, 0.03f, a), 2.0f);
  }
}

}  // namespace lum
