/*
 * Plays a dialogue as a queue of lines. start fills the queue, _next_entry applies effect lines
 * and shows the next spoken one, update types it out, and advance or choose moves on. Once the
 * queue is empty, _end_dialogue clears the state and reports each dialogue that was played to its
 * speaker and to the game. in_dialogue outlives the box by a short countdown, so update has to
 * keep running while the box is hidden.
 */
#include <algorithm>
#include <cstdio>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/ui/text.h"
#include "engine/ui/theme.h"
#include "engine/ui/utf8.h"
#include "game/game.h"
#include "ui/play_screens.h"

namespace lum::gui {

DialogueBox::DialogueBox(GameUI& u) : GuiScreen(u, "DialogueBox", DIALOGUE) {}

void DialogueBox::start(const std::string& id, Node* speaker) {
  Game* g = Game::get();
  if (!g) return;
  const Dialogue* d = g->dialogues().find(id);
  if (!d) {
    // The content checker names such ids; at run time it is told once, never silently.
    Game::note_missing_dialogue(g->phase, id);
    return;
  }
  // A dialogue started while one is open goes to the end of the same queue; its id and speaker are
  // kept so that _end_dialogue reports it as well.
  if (is_visible()) {
    _dlg_queue.insert(_dlg_queue.end(), d->begin(), d->end());
    _dlg_extra.emplace_back(id, Weak<Node>(speaker));
    return;
  }
  _dlg_id = id;
  _dlg_speaker = Weak<Node>(speaker);
  _dlg_extra.clear();
  _dlg_queue.assign(d->begin(), d->end());
  g->in_dialogue = true;
  _dlg_close_time = 0.0;
  show();
  ui.hud->hide_prompt();
  // The camera turns so the speaker stands beside the hero, not hidden behind it.
  auto* hero = dynamic_cast<Player*>(ui.player.get());
  if (auto* at = dynamic_cast<Node3D*>(speaker); hero && at && at != hero) hero->focus_on_speaker(at->global_position());
  _next_entry();
}

void DialogueBox::_next_entry() {
  choice_labels.clear();
  _dlg_waiting_choice = false;
  Game* g = Game::get();
  // Effect lines run at their place between spoken lines. A dialogue made only of effect lines
  // ends within this same call.
  while (!_dlg_queue.empty()) {
    DialogueLine l = std::move(_dlg_queue.front());
    _dlg_queue.pop_front();
    if (l.is_effect_line()) {
      if (g) g->apply_effects(l.fx);
      continue;
    }
    _show_entry(l);
    return;
  }
  _end_dialogue();
}

void DialogueBox::stop_typing() {
  typing_ = false;
  typing_elapsed = typing_time;
}

void DialogueBox::_show_entry(const DialogueLine& l) {
  const Game* g = Game::get();
  _dlg_current = l;
  name = g ? g->fill_text(l.s) : l.s;
  // The villager speaking, or the one a point of interaction rides on.
  for (const Node* n = _dlg_speaker.get(); n; n = n->parent())
    if (const auto* npc = dynamic_cast<const NPC*>(n)) {
      name = hud::resident_label(name, npc->female);
      break;
    }
  text = g ? g->fill_dialogue_text(l.t.value_or("")) : l.t.value_or("");
  look = hud::speaker_look(name, g ? g->hero_name() : std::string());
  name_shown = look.name_shown;
  stop_typing();
  text_chars = utf8::count(text);
  typing_time = hud::typing_duration(text_chars);
  typing_elapsed = 0.0;
  typing_ = true;
  typed_out_ = false;
  whole_for_ = 0.0;
  hint = l.choices.empty() ? hud::continue_hint(g && g->touch_mode) : std::string();
}

// Counts characters, not bytes, and rounds down: 40 characters at 0.5 s of a 2 s typing time show
// 20.
std::size_t DialogueBox::visible_chars() const {
  if (!typing_) return text_chars;
  return std::min(text_chars, std::size_t(double(text_chars) * typing_elapsed / typing_time));
}

void DialogueBox::_show_choices() {
  const Game* g = Game::get();
  _dlg_waiting_choice = true;
  GameUI::show_pointer();
  choice_labels.clear();
  for (std::size_t i = 0; i < _dlg_current->choices.size(); ++i)
    choice_labels.push_back(hud::choice_label(int(i), _dlg_current->choices[i].t));
  hint = hud::choice_hint(choice_labels.size(), g && g->touch_mode);
}

void DialogueBox::update(double dt) {
  if (typing_) {
    typing_elapsed += dt;
    if (typing_elapsed >= typing_time) {
      stop_typing();
      typed_out_ = true;
      whole_for_ = 0.0;
      // Choices appear only once the question is whole, here or through the press in advance that
      // completes it.
      if (_dlg_current && !_dlg_current->choices.empty()) _show_choices();
    }
  } else {
    whole_for_ += dt;
  }
  // Clears in_dialogue when the countdown runs out, unless another dialogue has opened by then.
  if (_dlg_close_time > 0.0) {
    _dlg_close_time -= dt;
    if (_dlg_close_time <= 0.0) {
      _dlg_close_time = 0.0;
      if (Game* g = Game::get(); g && !is_visible()) g->in_dialogue = false;
    }
  }
}

void DialogueBox::advance() {
  if (!is_visible() || !_dlg_current) return;
  // The first press completes the line and the next one goes on. typed_out_ stays false here, so
  // that next press is not held back by SETTLE_TIME.
  if (typing_) {
    stop_typing();
    whole_for_ = 0.0;
    if (!_dlg_current->choices.empty()) _show_choices();
    return;
  }
  // A line that finished typing by itself a moment ago: the press was aimed at it still typing
  // (the player saw it unfinished and reacted), so it only keeps the whole line up.
  if (typed_out_ && whole_for_ < SETTLE_TIME) {
    // Cleared so that only one press is absorbed per line.
    typed_out_ = false;
    return;
  }
  if (_dlg_waiting_choice) return;
  _next_entry();
}

void DialogueBox::choose(int i) {
  if (!_dlg_waiting_choice || !_dlg_current || i < 0 || i >= int(_dlg_current->choices.size())) return;
  _dlg_waiting_choice = false;
  Game* g = Game::get();
  // A copy, so that c stays valid whatever happens to _dlg_current while the effects are applied.
  const DialogueLine line = *_dlg_current;
  const DialogueChoice& c = line.choices[std::size_t(i)];
  const bool question = line.is_question();
  if (question && !c.ok.value_or(false)) {
    // After a wrong answer the question goes back to the front and the reply is put before it: the
    // player reads the reply, then is asked again. The choice's effects are not applied.
    _dlg_queue.push_front(line);
    _dlg_queue.insert(_dlg_queue.begin(), c.reply.begin(), c.reply.end());
  } else {
    if (g) g->apply_effects(c.fx);
    _dlg_queue.insert(_dlg_queue.begin(), c.reply.begin(), c.reply.end());
    if (question && g) g->notify.emit("Resposta certa!", "info");
  }
  if (g && ui.player.get() && g->playing && !g->menu_open) g->capture_mouse();
  _next_entry();
}

void DialogueBox::_end_dialogue() {
  hide();
  // Ids and speakers are taken out before the state is cleared and reported last, so a listener
  // that starts a new dialogue finds the box hidden and its queue empty.
  const std::string id = _dlg_id;
  const Weak<Node> speaker = _dlg_speaker;
  const auto extra = std::move(_dlg_extra);
  _dlg_id.clear();
  _dlg_speaker = {};
  _dlg_extra.clear();
  _dlg_queue.clear();
  _dlg_current.reset();
  _dlg_waiting_choice = false;
  choice_labels.clear();
  stop_typing();
  _dlg_close_time = 0.25;
  Game* g = Game::get();
  // Captures directly, because return_pointer refuses while in_dialogue is set, and it stays set
  // for another 0.25 s.
  if (g && g->playing && !g->menu_open) g->capture_mouse();
  auto finish = [g](const std::string& did, const Weak<Node>& who) {
    if (Node* n = who.get(); n && !n->is_queued_for_deletion())
      if (auto* t = dynamic_cast<InteractionTarget*>(n)) t->dialogue_finished(did);
    if (g) g->emit_event("dialog:" + did);
  };
  finish(id, speaker);
  for (const auto& [did, who] : extra) finish(did, who);
}

// Drops the dialogue without reporting it: no dialogue_finished, no event, and effect lines still
// queued are not applied. in_dialogue is cleared before return_pointer, which would otherwise
// leave the mouse free.
void DialogueBox::close() {
  hide();
  _dlg_id.clear();
  _dlg_speaker = {};
  _dlg_extra.clear();
  _dlg_queue.clear();
  _dlg_current.reset();
  _dlg_waiting_choice = false;
  choice_labels.clear();
  stop_typing();
  _dlg_close_time = 0.0;
  if (Game* g = Game::get()) g->in_dialogue = false;
  ui.return_pointer();
}

void DialogueBox::draw(UiFrame& f) {
  if (!_dlg_current) return;
  const vec2 s = f.size();
  const float w = std::min(960.0f, s.x - 32.0f), x = (s.x - w) * 0.5f, inner = w - 48.0f;
  TextStyle st;
  st.color = look.color;
  st.italic = look.italic;
  // The whole text is laid out, not just the typed part, so the panel keeps its height while the
  // line is being typed.
  const RichLayout body = layout_rich(f.fonts(), {{text, st}}, 21.0f, inner);
  const float choices_h = float(choice_labels.size()) * 48.0f;
  // Must match the steps of y below. With a name, a body of 26 and two choices it is 16 + 32 + 26
  // + 12 + 96 + 26 + 10 = 218.
  const float h = 16 + (name_shown ? 32.0f : 0.0f) + std::max(body.size.y, 26.0f) + 12 + choices_h + 26 + 10;
  const Rect r{{x, s.y - 20 - h}, {w, h}};
  f.begin_area("dialogue", r);
  theme::panel(f, r, panel_style());
  float y = r.pos.y + 14;
  if (name_shown) {
    GameUI::_label(f, name, {{x + 24, y}, {0, 0}}, 24.0f, GOLD);
    y += 32;
  }
  draw_rich(f.draw_list(), f.fonts(), body, {x + 24, y}, f.alpha(), visible_chars(), TEXT_OUTLINE, 1.5f);
  y += std::max(body.size.y, 26.0f) + 12;
  for (std::size_t i = 0; i < choice_labels.size(); ++i) {
    theme::ButtonOpts o;
    o.font_size = 20.0f;
    o.align = TextAlign::Left;
    o.name = "escolha_" + std::to_string(i + 1);
    // Deferred because choosing clears choice_labels, which this loop is still walking.
    if (theme::button(f, choice_labels[i], {{x + 24, y}, {inner, 42}}, o))
      ui.defer([u = &ui, i] { u->_choose(int(i)); });
    y += 48;
  }
  GameUI::_label(f, hint, {{x + 24, r.end().y - 32}, {inner, 0}}, 16.0f, theme::with_alpha(PARCH, 0.7f),
                 TextAlign::Right);
  f.end_area();
}

}  // namespace lum::gui
