// The Nativity's director: the events, the stages, the actions, the time changes, the dream, the
// birth, the choir, the return to the Temple, the held night and the targets.
#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/natal/natal_director.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// Turns the Nativity's quest progress into what the player sees: sparkles, objects that grow in or
// shrink away, jumps in time and staged scenes. _wire() ties events, stages, completions and
// dialogue actions to handlers, and the overrides pass announcements to the base class before they
// refresh the targets or the whole place. Longer scenes run as coroutines, tweens or delayed
// calls, so they must cope with nodes that vanish or a newer scene that takes over meanwhile.
// process() does the steady upkeep: the flames on each frame, the targets and the held night on a
// timer.
const Color kDream(1.0f, 0.96f, 0.85f, 1.0f);

const std::map<std::string, std::string>& pickup_groups() {
  // Links each collecting event to the group of pickups it counts. _wire() registers one handler
  // per entry, so a new kind of pickup starts here and needs the same key in ITEM_NAMES() too.
  static const std::map<std::string, std::string> g = {{"coletar:tabua", "tabuas"},
                                                       {"coletar:provisao", "provisoes"},
                                                       {"coletar:palha", "palha"},
                                                       {"coletar:lenha", "lenha"},
                                                       {"coletar:bagagem", "bagagem"}};
  return g;
}

}  // namespace

const std::map<std::string, std::string>& NatalDirector::ITEM_NAMES() {
  // The names shown in the pickup notice. _collect_fx() reads them with at(), which throws for an
  // unknown key, so the keys must match those of pickup_groups().
  static const std::map<std::string, std::string> names = {{"coletar:tabua", "Tábuas"},
                                                           {"coletar:provisao", "Provisões"},
                                                           {"coletar:palha", "Palha limpa"},
                                                           {"coletar:lenha", "Lenha"},
                                                           {"coletar:bagagem", "Bagagem"}};
  return names;
}

void NatalDirector::_wire() {
  // The capture copies the key, so each handler keeps its own event name after the loop has moved
  // on.
  for (const auto& [ev, group] : pickup_groups()) on_event(ev, [this, e = ev] { _collect_fx(e); });
  on_event("interact:bancada", [this] { _sawdust(); });
  on_event("interact:bancada_jesus", [this] { _sawdust(); });
  on_event("interact:berco", [this] {
    _sawdust();
    _keep(_grow_in(_node("berco_mesh"), 0.0f, GrowStyle::Uniform));
  });
  // The hands are refreshed here and again at talha_ain, because what is carried changes at both
  // ends of the errand.
  on_event("interact:fonte_ain", [this] { _refresh_hands(); });
  on_event("interact:talha_ain", [this] {
    _refresh_hands();
    if (Node3D* t = _node("talha_ain")) _sparkle(t->global_position(), kWater, 20);
  });
  on_event("interact:magnificat", [this] {
    if (Node3D* h = hero()) _sparkle(h->global_position() + vec3(0.0f, 1.8f, 0.0f), Color(1.0f, 0.92f, 0.7f, 1.0f), 30);
  });
  on_event("interact:lamparina", [this] {
    // The light is a node apart from the lamp itself. process() flickers it under this same key,
    // but only while it is visible.
    if (Node3D* l = _node("lamparina_luz")) {
      _keep(_grow_in(l, 0.0f, GrowStyle::Uniform));
      _sparkle(l->global_position(), Color(1.0f, 0.8f, 0.45f, 1.0f), 16);
    }
  });
  on_event("interact:fogueira", [this] {
    if (Node3D* f = _node("fogueira_luz")) {
      _keep(_grow_in(f, 0.0f, GrowStyle::Uniform));
      _sparkle(f->global_position() + vec3(0.0f, 0.4f, 0.0f), Color(1.0f, 0.7f, 0.35f, 1.0f), 24);
    }
  });
  on_event("conserto", [this] {
    _sawdust();
    // All three repairs raise the same event, so the number comes from the flags and not from the
    // event: with two of the conserto flags set, the notice reads 2/3.
    _game->notify.emit(strf("Consertos feitos: %d/3", _count_flags("conserto_%d", 3)), "info");
  });
  on_event("acolher", [this] { _welcome(); });
  on_event("presente_mago", [this] { _gifts(); });
  for (const char* ev : {"interact:orar_templo", "interact:oferta"})
    on_event(ev, [this] {
      Node3D* h = hero();
      if (!h) return;
      // The position is taken once, so all four bursts stay around the place of the prayer or
      // offering even if the hero walks on.
      const vec3 at = h->global_position();
      // The bursts fire later, when the director may already be gone. The weak handle then gives
      // null and the burst is dropped.
      Weak<NatalDirector> self(this);
      for (int k = 0; k < 4; ++k) {
        const vec3 p = at + vec3(float(_fx_rng.randf_range(-0.8, 0.8)), 1.6f + float(_fx_rng.randf_range(0.0, 1.0)),
                                 float(_fx_rng.randf_range(-0.8, 0.8)));
        // At a multiplier of 1 the bursts come at about 0, 0.4, 0.8 and 1.2 seconds. The tiny
        // addition keeps the first delay above zero.
        _one_shot(0.4 * k / _mult() + 1e-6, [self, p] {
          if (NatalDirector* d = self.get()) d->_sparkle(p, kHoly, 24);
        });
      }
    });
  on_event("talk:simeao", [this] {
    if (NPC* s = _npc("simeao")) _sparkle(s->global_position() + vec3(0.0f, 1.6f, 0.0f), Color(1.0f, 0.95f, 0.8f, 1.0f), 30);
  });

  // This helper and the two after it do nothing yet: each returns a handler holding its own copies
  // of the arguments, because the handler is called long after _wire() and its locals are gone.
  auto toast = [this](std::string t) { return [this, t] { _game->notify.emit(t, "info"); }; };
  // `hold` decides whether the sky stays paused at the new hour. A dialogue left out is passed on
  // as an empty id.
  auto change = [this](double h, std::string text, bool hold, std::string dialogue = {}) {
    return [this, h, text, hold, dialogue] { _play(_time_change(h, text, hold, dialogue)); };
  };
  auto talk = [this](std::string id) { return [this, id] { _game->request_dialogue(id, nullptr); }; };
  on_stage("visitacao", 0, [this] { _play(_after_popup("maria_parte")); });
  on_stage("visitacao", 5, change(9.0, "Três meses depois...", false, "joao_nasceu"));
  // A held sky needs a later change to release it: this stage stops the clock at 19.8, and stage 2
  // moves it to 6.6 and lets it run.
  on_stage("sonho", 1, change(19.8, "Ao anoitecer, em Nazaré.", true, "jose_pensativo"));
  on_stage("sonho", 2, change(6.6, "Amanheceu em Nazaré.", false));
  on_stage("recenseamento", 2, toast("Maria e o jumentinho seguem José pela estrada."));
  on_stage("recenseamento", 3, change(18.2, "Ao entardecer, depois de muitos dias de viagem...", true, "belem_cheia"));
  on_stage("recenseamento", 4, toast("Maria vai devagar até a gruta, na saída de Belém."));
  on_stage("recenseamento", 5, change(21.5, "A noite caiu sobre Belém.", true, "gruta_pronta"));
  on_stage("pastores", 1, talk("lenha_pronta"));
  on_stage("pastores", 3, toast("Os pastores seguem José até a gruta."));
  on_stage("templo", 0, change(9.0, "Oito dias depois...", false));
  on_stage("templo", 1, toast("Maria leva o Menino nos braços."));
  on_stage("magos", 1, change(20.6, "Anoitece em Belém.", true));
  on_stage("magos", 2, toast("Uma caravana chegou à entrada de Belém!"));
  on_stage("egito", 3, change(6.2, "A família partiu de noite. O caminho até o Egito é longo.", false));
  on_stage("egito", 4, talk("chegada_egito"));
  on_stage("egito", 5, change(20.6, "Passou-se algum tempo no Egito...", true));
  on_stage("egito", 6, change(6.4, "Ao amanhecer, a família parte de volta para Israel.", false));
  on_stage("doze_anos", 0, change(9.0, "Doze anos depois...", false));
  on_stage("doze_anos", 3, toast("A festa terminou. A caravana de Nazaré volta para casa."));
  on_stage("doze_anos", 4, change(18.2, "Ao fim de um dia de caminhada...", true, "jesus_sumiu"));
  // Has a coroutine of its own because it moves the player, the followers and the donkey as well
  // as the clock, which _time_change() does not do.
  on_stage("doze_anos", 5, [this] { _play(_back_to_temple()); });
  on_stage("doze_anos", 6, toast("Jesus volta para Nazaré com Maria e José."));

  on_completed("pastores", toast("Os pastores voltam para os campos, louvando a Deus."));
  on_completed("magos", toast("Os magos voltaram para a sua terra por outro caminho."));
  on_completed("carpinteiro", [this] { _play(_after_popup("carpinteiro_fim")); });
  on_completed("peregrinos", [this] { _play(_after_popup("peregrinos_fim")); });

  on_action("sonho", [this](const std::string& arg) {
    // Any argument other than "on" ends the dream, with the slow shrinking and not the instant
    // removal.
    if (arg == "on") _start_dream();
    else _end_dream(false);
  });
  on_action("nasceu", [this](const std::string&) { _birth(); });
  on_action("coro_anjos", [this](const std::string&) { _angel_choir(true); });
  on_action("coro_fim", [this](const std::string&) { _angel_choir(false); });
}

void NatalDirector::content_refs(PlaceRefs& out) const {
  MissionDirector::content_refs(out);
  // These are the ten dialogues that _wire() names in code. An id added to a handler there has to
  // be added here as well, or this list no longer reports it.
  for (const char* d : {"maria_parte", "joao_nasceu", "jose_pensativo", "belem_cheia", "gruta_pronta", "lenha_pronta",
                        "chegada_egito", "jesus_sumiu", "carpinteiro_fim", "peregrinos_fim"})
    out.dialogues.push_back(d);
}

// ------------------------------------------------------------------ dispatch

void NatalDirector::_on_event(const std::string& ev) {
  // The base class goes first, so the targets are chosen from the state its handling leaves
  // behind, for instance without a pickup that was just taken.
  MissionDirector::_on_event(ev);
  _update_targets();
}

void NatalDirector::_on_stage(const std::string& id, int stage) {
  _inside.clear();
  // A re-announcement after a counted event plays no scene again.
  if (_stage_fresh(id)) MissionDirector::_on_stage(id, stage);
  // Stays outside the test above: a re-announced stage plays no scene, yet the event counted just
  // before may have changed what should be on view.
  _refresh_all(true);
}

void NatalDirector::_on_completed(const std::string& id) {
  MissionDirector::_on_completed(id);
  _refresh_all(true);
}

// ------------------------------------------------------------------ effects

void NatalDirector::_collect_fx(const std::string& ev) {
  const auto g = pickup_groups().find(ev);
  if (g == pickup_groups().end()) return;
  int have = 0;
  // The event does not say which piece was taken, so the whole group is walked. Pieces with a set
  // flag are all counted, but those already out of sight get no second effect.
  for (const PickupEntry* e : entries<PickupEntry>(loc, g->second.c_str())) {
    if (!_game->has_flag(e->flag)) continue;
    ++have;
    Node3D* node = e->node.get();
    if (!node || !node->is_visible() || _held(node)) continue;
    // The interactable is hidden at once, while the piece itself takes a moment to shrink away.
    if (Node* it = e->it.get()) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.5f, 0.0f), kTake, 18);
    _shrink_away(node, 0.25, 0.35);
  }
  // The count is capped so that a group with more than three pieces still never reads above 3/3.
  _game->notify.emit(strf("+1 %s  (%d/3)", ITEM_NAMES().at(ev).c_str(), std::min(have, 3)), "info");
}

void NatalDirector::_sawdust() {
  Player* p = player;
  if (!p) return;
  const float yaw = leader_model_yaw(p);
  // A yaw of 0 faces +Z: sin 0 and cos 0 give (0, 0, 1). The dust then appears 0.8 ahead of the
  // player and 1 up, about where the hands work.
  vec3 fwd(std::sin(yaw), 0.0f, std::cos(yaw));
  fwd.y = 0.0f;
  fwd = glm::length(fwd) > 0.01f ? glm::normalize(fwd) : vec3(0.0f, 0.0f, -1.0f);
  _sparkle(p->global_position() + 0.8f * fwd + vec3(0.0f, 1.0f, 0.0f), Color(0.86f, 0.72f, 0.48f, 1.0f), 22);
}

void NatalDirector::_welcome() {
  std::vector<NPC*> pilgrims = _group_npcs("peregrinos");
  // The notice below counts four flags, so a longer group is cut to the same number before anyone
  // is thanked.
  if (pilgrims.size() > 4) pilgrims.resize(4);
  _thank_each(pilgrims, "acolher_", "acolher_", {"Cheer", "Sit_Floor_Idle", 1.0f, Color(1.0f, 0.88f, 0.55f, 1.0f), 18});
  _game->notify.emit(strf("Peregrinos acolhidos: %d/%d", _count_flags("acolher_%d", 4), 4), "info");
}

void NatalDirector::_gifts() {
  const Color colours[3] = {Color(1.0f, 0.85f, 0.3f, 1.0f), Color(0.9f, 0.9f, 1.0f, 1.0f),
                            Color(0.8f, 0.55f, 0.4f, 1.0f)};
  const auto* gifts = loc->nodes.get<std::vector<Node*>>("presentes_mesh");
  // One index ties together the mesh, the flag, the colour and the mage. A missing or short list
  // ends the loop early instead of being read past its end.
  for (int i = 0; i < 3 && gifts && std::size_t(i) < gifts->size(); ++i) {
    auto* g = dynamic_cast<Node3D*>((*gifts)[std::size_t(i)]);
    // A gift already visible is passed over, so each one is revealed once: when the second flag is
    // set, the first gift does not grow in again.
    if (!g || g->is_visible() || !_game->has_flag("presente_" + std::to_string(i))) continue;
    _keep(_grow_in(g, 0.0f, GrowStyle::Uniform));
    if (NPC* m = _npc(NatalPlaces::MAGO_IDS[std::size_t(i)]))
      _sparkle(m->global_position() + vec3(0.0f, 1.0f, 0.0f), colours[i], 26);
  }
}

// ------------------------------------------------------------------ time changes

Task<void> NatalDirector::_time_change(double hour, std::string caption, bool hold, std::string dialogue) {
  TimeChange how;
  how.wait_popups = true;
  how.sky_paused = hold;
  // Lends out the director's own flag, so that _hold_night() can tell a change is under way and
  // keep its hands off the clock.
  how.fading = &_fading;
  how.replace = [this] { _refresh_all(false); };
  how.dialogue_id = std::move(dialogue);
  co_await _change_time(hour, std::move(caption), std::move(how));
}

Task<void> NatalDirector::_back_to_temple() {
  // Remembers which scene this is. If the number differs after a wait, another scene has taken
  // over and this one ends without touching anything.
  const int s = _scene;
  co_await wait_seconds(0.3);
  for (;;) {
    if (_scene != s || !_game) co_return;
    // Asked again each frame until neither a dialogue nor a popup is in the way, so the screen
    // does not go dark over text the player is reading.
    if (!(_game->in_dialogue || _popup_busy())) break;
    co_await next_frame();
  }
  if (!co_await _fade_out(s, 0.7 / _mult())) co_return;
  // The 0.3 lifts the arrival point just above the court floor; the followers' placing below takes
  // it off again to find the floor's height.
  const vec3 dest = _point_of("templo_patio") + vec3(4.0f, 0.3f, 4.0f);
  if (player) {
    const vec3 look = _spot_of("jesus_templo").pos - dest;
    // The height difference is dropped before the yaw is worked out, so the player turns toward
    // the boy's spot without it having any influence.
    player->teleport(dest, yaw_of(vec3(look.x, 0.0f, look.z)));
  }
  if (sky) {
    sky->set_time(10.0);
    sky->paused = false;
  }
  // Done while the screen is dark and before the followers are placed, so that the positions set
  // below have the last word.
  _refresh_all(false);
  Node3D* h = hero();
  for (const std::string& k : followers)
    if (NPC* n = _npc(k); n && h) {
      const vec3 fp = n->_follow_point(h);
      // The terrain height ignores the raised court. With terrain at 0 and the court floor at 1.0,
      // dest.y is 1.3 and the follower is placed at max(0, 1.0) + 0.3 = 1.3. Without a world, the
      // follow point's own height is used.
      const float ground = world ? world->get_height(fp.x, fp.z) : fp.y;
      // On the court floor beside the hero, not in the podium under it.
      n->place(vec3(fp.x, std::max(ground, dest.y - 0.3f) + 0.3f, fp.z));
    }
  // The donkey comes along only if it is following someone; otherwise it stays where it was left.
  if (auto* d = _node<Animal>("jumento_animal"); d && d->follow.get()) d->set_global_position(dest + vec3(2.0f, 0.0f, 2.0f));
  _game->notify.emit("Três dias depois, no Templo de Jerusalém...", "info");
  _fade_in(0.8 / _mult());
}

void NatalDirector::_hold_night() {
  // Leaves the clock alone during a fade, without a sky, and whenever the sky is running, since
  // only a paused sky is being held.
  if (_fading || !sky || !sky->paused) return;
  const double h = _night_hour();
  // A negative hour means there is no night to hold. Small differences are tolerated: for a night
  // hour of 20.6, a sky at 20.0 is left alone, while one at 19.0 is set back to 20.6.
  if (h >= 0.0 && std::abs(sky->hour() - h) > 0.75) sky->set_time(h);
}

// ------------------------------------------------------------------ the dream, the birth, the choir

void NatalDirector::_start_dream() {
  // Removes a dream that is still standing at once, so the new angel does not share the scene with
  // the old one.
  _end_dream(true);
  Player* p = player;
  if (!p) return;
  _dream = add<Node3D>("AnjoDoSonho");
  const float yaw = leader_model_yaw(p);
  // Without a model the direction is zero, and the length test below replaces it with -Z;
  // normalizing a zero vector would give no usable direction.
  vec3 fwd = p->model ? vec3(std::sin(yaw), 0.0f, std::cos(yaw)) : vec3(0.0f);
  fwd.y = 0.0f;
  fwd = glm::length(fwd) < 0.01f ? vec3(0.0f, 0.0f, -1.0f) : glm::normalize(fwd);
  const vec3 at = _ground(p->global_position() + 2.4f * fwd) + vec3(0.0f, 0.4f, 0.0f);
  _dream->set_global_position(at);
  // The angel stands ahead of the player, so the reversed direction turns it back to face him.
  _dream->set_rotation(vec3(0.0f, yaw_of(-fwd), 0.0f));
  auto* m = _dream->add<MeshInstance3D>("Anjo", NatalProps::angel());
  m->cast_shadows = false;
  auto* light = _dream->add<OmniLight3D>("Luz");
  light->color = Color(1.0f, 0.95f, 0.82f, 1.0f);
  light->range = 9.0f;
  light->energy = 2.2f;
  light->set_position(vec3(0.0f, 1.6f, 0.4f));
  // Starts tiny but not at zero, because a zero scale would leave the node's transform without an
  // inverse. The tween below brings it to full size in one second at a multiplier of 1.
  _dream->set_scale(vec3(0.02f));
  Weak<Node3D> w(_dream);
  auto tw = _dream->create_tween();
  tw->set_trans(Trans::Sine);
  tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, vec3(0.02f), vec3(1.0f),
                         1.0 / _mult());
  _sparkle(at + vec3(0.0f, 1.4f, 0.0f), kDream, 40);
}

void NatalDirector::_end_dream(bool instant) {
  if (!_dream) return;
  Node3D* d = _dream;
  // Cleared before the shrinking begins, so a second end does nothing and a new dream can start
  // while the old angel is still fading. From here on the node is reached through the local
  // pointer and the weak handle.
  _dream = nullptr;
  if (instant) {
    d->queue_free();
    return;
  }
  _sparkle(d->global_position() + vec3(0.0f, 1.4f, 0.0f), kDream, 30);
  Weak<Node3D> w(d);
  auto tw = d->create_tween();
  tw->set_trans(Trans::Sine);
  // Shrinks from the present scale and not from 1, so a dream ended while still growing does not
  // jump to full size first.
  tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, d->scale(), vec3(0.02f),
                         0.8 / _mult());
  tw->tween_callback([w] {
    if (Node3D* n = w.get()) n->queue_free();
  });
}

void NatalDirector::_birth() {
  // The flag is what remains of the birth once the effects are over; the tour sets the same one to
  // picture the cave afterwards.
  _game->set_flag("nasceu");
  if (Node3D* c = _node("menino_manjedoura")) {
    c->show();
    _sparkle(c->global_position() + vec3(0.0f, 0.3f, 0.0f), Color(1.0f, 0.95f, 0.8f, 1.0f), 50);
  }
  _place_star();
  // Tested only after _place_star() has had its turn. Without a star the child is still shown and
  // the flag still set.
  if (_star) {
    Weak<Node3D> w(_star);
    _star->set_scale(vec3(0.05f));
    auto tw = _star->create_tween();
    _keep(tw);
    tw->set_trans(Trans::Sine);
    tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, vec3(0.05f), vec3(1.0f),
                           2.0 / _mult());
  }
}

void NatalDirector::_angel_choir(bool on) {
  Node3D* coro = _node("coro");
  if (!on) {
    // The camera is released before the node is looked at, so the cinematic view ends even when
    // there is no choir to hide.
    _end_cine();
    if (coro) coro->hide();
    return;
  }
  if (!coro) return;
  coro->show();
  coro->set_scale(vec3(0.6f));
  Weak<Node3D> w(coro);
  auto tw = coro->create_tween();
  _keep(tw);
  tw->set_trans(Trans::Sine);
  tw->tween_method<vec3>([w](const vec3& s) { if (Node3D* n = w.get()) n->set_scale(s); }, vec3(0.6f), vec3(1.0f),
                         1.6 / _mult());
  const vec3 c = coro->global_position();
  // If the place has no coro_cam point, the camera stands 12 away along +Z. Either way it looks at
  // a point 1.5 above the choir's origin.
  _start_cine(_point_of("coro_cam", c + vec3(0.0f, 0.0f, 12.0f)), c + vec3(0.0f, 1.5f, 0.0f));
  Weak<NatalDirector> self(this);
  for (int k = 0; k < 6; ++k) {
    // Drawn now and copied into the burst, so a delayed one needs only the director and not the
    // choir's node. At a multiplier of 1 the six come at 0, 0.3, 0.6, 0.9, 1.2 and 1.5 seconds.
    const vec3 p = c + vec3(float(_fx_rng.randf_range(-8.0, 8.0)), float(_fx_rng.randf_range(0.0, 5.0)),
                            float(_fx_rng.randf_range(-4.0, 2.0)));
    auto burst = [self, p] {
      if (NatalDirector* d = self.get()) d->_sparkle(p, Color(1.0f, 0.97f, 0.85f, 1.0f), 30);
    };
    if (k == 0) burst();
    else _one_shot(0.3 * k / _mult(), burst);
  }
}

// ------------------------------------------------------------------ targets

std::vector<Node3D*> NatalDirector::_task_npcs(const std::string& quest, const std::string& prefix,
                                              const std::vector<NPC*>& list) const {
  std::vector<Node3D*> out;
  const std::vector<TaskProgress> tasks = _game->stage_tasks(quest);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The position in the list forms the event's name, so the list has to follow the characters'
    // numbering: list[1] with the prefix "parente_" stands for "talk:parente_1".
    const std::string ev = "talk:" + prefix + std::to_string(i);
    for (const TaskProgress& t : tasks)
      if (t.event == ev && t.have < t.need) {
        out.push_back(list[i]);
        break;
      }
  }
  return out;
}

void NatalDirector::_update_targets() {
  Game* g = _game;
  if (!g || !loc || !hero()) return;
  auto aim = [&](const char* key, const std::vector<Node3D*>& list) {
    // When nothing is found the target is left as it was, and neither cleared nor moved.
    if (Node3D* n = _nearest(list)) _set_target(key, n->global_position());
  };
  auto unflagged = [&](const std::vector<NPC*>& list, const std::string& flag) {
    std::vector<Node3D*> out;
    // A null entry is skipped but keeps its number, so the flags stay matched: with the first mage
    // missing, the second is still tested against presente_1.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] && !g->has_flag(flag + std::to_string(i))) out.push_back(list[i]);
    return out;
  };
  if (_active_at("anunciacao", 0)) aim("tabuas", _open_pickups("tabuas"));
  if (_active_at("anunciacao", 3)) aim("provisoes", _open_pickups("provisoes"));
  if (_active_at("pastores", 0)) aim("lenha", _open_pickups("lenha"));
  if (_active_at("egito", 1)) aim("bagagem", _open_pickups("bagagem"));
  if (_active_at("recenseamento", 4)) {
    std::vector<Node3D*> straw = _open_pickups("palha");
    // The lamp becomes the target only when no straw is left to gather and it is still unlit, so
    // the marker leads through the straw first.
    if (straw.empty() && !g->has_flag("lamparina_acesa"))
      if (Node3D* l = _node("lamparina")) straw.push_back(l);
    aim("gruta_preparar", straw);
  }
  if (_active_at("recenseamento", 3)) {
    std::vector<NPC*> inn;
    for (int i = 0; i < 3; ++i) inn.push_back(_npc("hospedeiro_" + std::to_string(i)));
    std::erase(inn, nullptr);
    aim("hospedeiros", _task_npcs("recenseamento", "hospedeiro_", inn));
  }
  if (_active_at("doze_anos", 4)) aim("parentes", _task_npcs("doze_anos", "parente_", _group_npcs("parentes")));
  if (_active_at("magos", 4)) {
    std::vector<NPC*> magi;
    for (const char* k : NatalPlaces::MAGO_IDS) magi.push_back(_npc(k));
    aim("magos", unflagged(magi, "presente_"));
  }
  // The side quests are tested for being active and not for a stage, so they can be aimed at
  // alongside the main quest.
  if (g->is_active("carpinteiro")) {
    std::vector<Node3D*> open;
    // The flag's number comes from the entry's own index and not from its position in the list, so
    // the order of the spots does not matter.
    for (const TaskSpotEntry* e : entries<TaskSpotEntry>(loc, "consertos"))
      if (Interactable* it = e->it.get(); it && !g->has_flag("conserto_" + std::to_string(e->index))) open.push_back(it);
    aim("consertos", open);
  }
  if (g->is_active("peregrinos")) aim("peregrinos", unflagged(_group_npcs("peregrinos"), "acolher_"));
}

// ------------------------------------------------------------------ frame

void NatalDirector::process(double dt) {
  MissionDirector::process(dt);
  // Runs ahead of the playing test below, so the flames go on flickering while the game is not in
  // play.
  for (const auto& [key, base] : {std::pair<const char*, float>{"fogueira_luz", 1.0f}, {"lamparina_luz", 0.18f},
                                  {"fogo_campo", 1.0f}}) {
    FlameSpec f;
    f.key = key;
    f.only_visible = true;
    f.holder = true;
    f.base = base;
    _flicker(f);
  }
  if (!_game || !_game->playing) return;
  _target_timer -= dt;
  // The small margin lets a timer that rounding has left a hair above zero count as due, instead
  // of waiting one more frame.
  if (_target_timer <= 1e-9) {
    _target_timer = TARGET_PERIOD;
    _update_targets();
    _hold_night();
  }
}

}  // namespace lum
