// Conditions, effects, dialogue choice and text filling.

#include <cstdio>
#include <set>

#include "data/lang.h"
#include "game/game.h"

namespace lum {

namespace {

// Replaces in place and moves on past the inserted text, so a replacement that contains the search
// text is not matched again: "a" to "aa" in "aba" gives "aabaa" and stops.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // An empty search text is found at every position, so the loop below would never end.
  if (from.empty()) return;
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// touch_text applies these pairs one after another, each on the result of the ones before. With
// "aperte E" first, "aperte E (ou clique)" would become "toque em Usar (ou clique)" and its own
// entry would no longer match. Matching is case-sensitive, hence the separate entries for "Segure
// F" and "segure F".
const std::vector<std::pair<std::string, std::string>>& Game::touch_phrases() {
  // Longer phrases stand before the shorter ones they contain.
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"aperte E (ou clique nele)", "toque em Usar (ou toque nele)"},
      {"aperte E (ou clique nela)", "toque em Usar (ou toque nela)"},
      {"aperte E (ou clique)", "toque em Usar"},
      {"aperte E perto deles", "toque em Usar perto deles"},
      {"aperte E", "toque em Usar"},
      {"Pressione E", "Toque em Usar"},
      {"pressione J para abrir o Diário e M para ver o mapa", "toque em Diário e em Mapa, no alto da tela"},
      {"Segure F", "Segure o botão Orar"},
      {"segure F", "segure o botão Orar"},
      {"Fale com eles (E)", "Fale com eles (botão Usar)"},
      {"Canteiro (C)", "Canteiro (botão Construir)"},
      {"no Diário (J)", "no Diário"},
  };
  return table;
}

// True while the current stage still lacks events of this kind: a task asking for 3 is needed at a
// count of 2 and no longer at 3. An event not counted yet stands at 0, and a quest without a
// current stage needs nothing.
bool Game::task_needed(std::string_view id, std::string_view ev) const {
  const QuestStage* s = current_stage(id);
  if (!s) return false;
  const QuestState& st = *quests.find(id);
  auto it = st.counts.find(std::string(ev));
  const int have = it == st.counts.end() ? 0 : it->second;
  for (const QuestTask& t : s->tasks)
    if (t.event == ev && have < t.count) return true;
  return false;
}

// All parts must hold, and the first that fails ends the check. A condition that parses to no
// parts is true.
bool Game::check(std::string_view cond) const {
  for (const CondPart& p : parse_condition(cond)) {
    bool v = false;
    switch (p.kind) {
      case CondKind::Always: v = true; break;
      case CondKind::Flag: v = has_flag(p.name); break;
      case CondKind::Active: v = is_active(p.name); break;
      case CondKind::Done: v = is_done(p.name); break;
      case CondKind::Started: v = quests.contains(p.name); break;
      case CondKind::Stage: v = is_active(p.name) && stage_of(p.name) == p.number; break;
      // A finished quest passes every StageGe test but no Stage test, since Stage also demands
      // that the quest is active.
      case CondKind::StageGe: v = is_done(p.name) || (is_active(p.name) && stage_of(p.name) >= p.number); break;
      case CondKind::Need: v = task_needed(p.name, p.event); break;
      case CondKind::Other: v = false; break;
    }
    // Negation comes after the switch, so it applies to every kind alike, even to Other, which is
    // false before it.
    if (p.negate) v = !v;
    if (!v) return false;
  }
  return true;
}

void Game::apply_effects(const std::vector<std::string>& fx) {
  // The list may belong to content that an effect's consequences replace; keep a copy.
  const std::vector<std::string> list = fx;
  // Effects run strictly in list order, so a later one acts on the flags and quests the earlier
  // ones left.
  for (const std::string& text : list) {
    const Effect e = parse_effect(text);
    switch (e.kind) {
      case EffectKind::Virtue:
        if (e.amount) add_virtue(e.name, *e.amount);
        break;
      case EffectKind::Flag: set_flag(e.rest, true); break;
      case EffectKind::Unflag: set_flag(e.rest, false); break;
      case EffectKind::Teach: unlock_teaching(e.rest); break;
      case EffectKind::Start: start_quest(e.rest); break;
      case EffectKind::Event: emit_event(e.rest); break;
      case EffectKind::Action: action_requested.emit(e.name, e.arg); break;
      case EffectKind::Notify: notify.emit(e.rest, "info"); break;
      case EffectKind::Other: break;
    }
  }
}

// The first rule whose condition holds decides, so the order of the rules is their priority. A
// result such as "a|b" yields one of its pieces at random; no rules, or none that holds, yields an
// empty string.
std::string Game::dialogue_for(std::string_view npc_id) {
  auto keep = content_;
  const std::vector<DialogueRule>* rules = content_->rules.find(npc_id);
  if (!rules) return {};
  for (const DialogueRule& r : *rules) {
    if (!check(r.condition)) continue;
    if (r.result.find('|') == std::string::npos) return r.result;
    const std::vector<std::string> pieces = split(r.result, '|');
    return rng_.pick(pieces);
  }
  return {};
}

bool Game::note_missing_dialogue(std::string_view phase_id, std::string_view dialogue_id) {
  // Static, so each phase and dialogue pair is reported once per run of the program, whichever
  // Game object asks.
  static std::set<std::string> told;
  if (!told.insert(std::string(phase_id) + "/" + std::string(dialogue_id)).second) return false;
  std::fprintf(stderr, "lumarel: dialogue '%.*s' is not in the content of phase '%.*s'\n", int(dialogue_id.size()),
               dialogue_id.data(), int(phase_id.size()), phase_id.data());
  return true;
}

void Game::request_dialogue(const std::string& dialogue_id, Node* speaker) {
  if (dialogue_id.empty()) return;
  if (!content_->dialogues.contains(dialogue_id)) {
    note_missing_dialogue(phase, dialogue_id);
    return;
  }
  dialogue_requested.emit(dialogue_id, speaker);
}

std::string Game::touch_text(std::string_view s) const {
  std::string out(s);
  for (const auto& [from, to] : touch_phrases())
    if (out.find(from) != std::string::npos) replace_all(out, from, to);
  return out;
}

// Touch phrases are swapped before the names go in, so a hero's or partner's name is never
// rewritten as if it were a key hint.
std::string Game::fill_text(std::string_view s) const {
  std::string out = touch_mode ? touch_text(s) : std::string(s);
  if (out.find('{') == std::string::npos) return out;
  replace_all(out, "{heroi}", hero_name());
  replace_all(out, "{parceiro}", partner_name());
  return out;
}

std::string Game::objective_text() const {
  std::string t = tracked.empty() ? std::string() : stage_progress_text(tracked);
  return t.empty() ? std::string("explorar esta terra") : t;
}

std::string Game::fill_dialogue_text(std::string_view s) const {
  std::string out(s);
  // The objective goes in before fill_text runs, so key hints and name markers inside the
  // objective text are filled as well.
  if (out.find("{objetivo}") != std::string::npos) replace_all(out, "{objetivo}", objective_text());
  return fill_text(out);
}

}  // namespace lum
