/*
 * Carries out one use of a generic object: the hero's gesture starts, then a dialogue either holds
 * the use open until dialogue_finished or, with none set, the use finishes at once. Both ways end
 * in finish_use, which applies the effects before it emits the event, so the effects are requested
 * first.
 */
#include "actors/interactable.h"

#include "actors/character_model.h"
#include "actors/player.h"
#include "game/game.h"

namespace lum {

std::unique_ptr<Interactable> Interactable::make(const std::string& id, const std::string& prompt,
                                                 const std::string& condition, float radius) {
  auto it = std::make_unique<Interactable>("I_" + id);
  it->id = id;
  it->prompt = prompt;
  it->condition = condition;
  it->interact_radius = radius;
  return it;
}

void Interactable::enter_tree() { add_to_group(GROUP); }

bool Interactable::can_interact() {
  Game* g = Game::get();
  // Without a game nothing can be used.
  return g && g->check(condition);
}

void Interactable::interact(Player* player) {
  if (player && player->model && !anim.empty()) player->model->play_once(anim);
  Game* g = Game::get();
  if (!g) return;
  if (!dialogue.empty()) {
    // The use finishes when the dialogue box says the dialogue ended (an unknown one never does).
    g->request_dialogue(dialogue, this);
    return;
  }
  finish_use();
}

void Interactable::dialogue_finished(const std::string&) { finish_use(); }

void Interactable::finish_use() {
  Game* g = Game::get();
  if (!g) return;
  if (!fx.empty()) g->apply_effects(fx);
  // With id "well" and an empty event this emits "interact:well".
  g->emit_event(event.empty() ? "interact:" + id : event);
}

}  // namespace lum
