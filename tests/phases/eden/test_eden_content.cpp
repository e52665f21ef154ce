// Eden's content: its fixed form (quests, stage table, rewards, dialogues and their speakers,
// the prayer's question, the partner's rules, teachings, touch phrases) and the whole phase
// played on Game by the events that its places, director and dialogue box emit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "phases/content_play.h"
#include "phases/phase_content.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

const PhaseContent& content() { return lum_test::phase_content("eden"); }
const Dialogue& dialogue(const std::string& id) { return lum_test::dialogue_of(content(), id); }
using lum_test::each_line;

TEST(EdenContent, QuestsStagesEventsAndTargets) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "abrigo");
  const Strings order = {"abrigo", "sustento", "perdao", "portas_eden"};
  EXPECT_EQ(c.order, order);
  EXPECT_EQ(c.quests.keys(), order);

  // One row is one task. Rows that share a quest and a stage are the tasks of that stage in their
  // order, as the wood and the stone of abrigo's stage 0.
  struct Row {
    const char* quest;
    int stage;
    const char* event;
    int count;
    const char* target;
  };
  const Row rows[] = {
      {"abrigo", 0, "coletar:madeira", 10, "coleta"},
      {"abrigo", 0, "coletar:pedra", 5, "coleta"},
      {"abrigo", 1, "reach:canteiro", 1, "canteiro"},
      {"abrigo", 2, "built:choupana", 1, "canteiro"},
      {"sustento", 0, "interact:enxada", 1, "enxada"},
      {"sustento", 1, "arar", 3, "roca"},
      {"sustento", 2, "plantar", 3, "roca"},
      {"sustento", 3, "draw:agua", 1, "fonte_agua"},
      {"sustento", 4, "regar", 3, "roca"},
      {"sustento", 5, "grown:trigo", 1, "roca"},
      {"sustento", 6, "colher", 3, "roca"},
      {"perdao", 0, "coletar:pedra_sagrada", 7, "pedra_sagrada"},
      {"perdao", 1, "interact:altar_local", 1, "altar_local"},
      {"perdao", 2, "built:altar", 1, "altar_local"},
      {"perdao", 3, "dialog:promessa", 1, "altar"},
      {"portas_eden", 0, "reach:eden", 1, "portas"},
      {"portas_eden", 1, "interact:querubim", 1, "portas"},
  };
  // Groups the rows by quest, then by stage, so that the loop below can index them as the content
  // does. The pointers stay valid because the table lives as long as the test.
  std::map<std::string, std::vector<std::vector<const Row*>>> want;
  for (const Row& r : rows) {
    auto& stages = want[r.quest];
    // Grows the list only when a row opens a new stage: abrigo's first row makes it one long, its
    // second row joins the same stage, and its third makes it two long.
    if (int(stages.size()) <= r.stage) stages.resize(r.stage + 1);
    stages[r.stage].push_back(&r);
  }
  const std::set<std::string> targets(c.targets.begin(), c.targets.end());
  for (const auto& [id, q] : c.quests) {
    const auto& ws = want.at(id);
    // The sizes are asserted, not merely expected, because the loops below index the wanted rows
    // by the content's own stages and tasks.
    ASSERT_EQ(q.stages.size(), ws.size()) << id;
    for (std::size_t s = 0; s < ws.size(); ++s) {
      const QuestStage& st = q.stages[s];
      ASSERT_EQ(st.tasks.size(), ws[s].size()) << id << " " << s;
      for (std::size_t t = 0; t < st.tasks.size(); ++t) {
        EXPECT_EQ(st.tasks[t].event, ws[s][t]->event) << id << " " << s;
        EXPECT_EQ(st.tasks[t].count, ws[s][t]->count) << id << " " << s;
        EXPECT_FALSE(st.tasks[t].text.empty()) << id << " " << s;
      }
      // A stage has one target however many tasks it has, so it is read from the stage's first
      // row; rows of the same stage must repeat it.
      EXPECT_EQ(st.target, ws[s][0]->target) << id << " " << s;
      EXPECT_TRUE(targets.count(st.target)) << st.target;
      EXPECT_TRUE(st.fx.empty()) << id << " " << s;  // no stage carries effects
      // Planting is the only stage that opens with a dialogue. For the others the empty string is
      // compared, so a start dialogue added elsewhere fails here.
      const bool seeds = id == "sustento" && s == 2;
      EXPECT_EQ(st.start_dialogue, seeds ? "sementes" : "") << id << " " << s;
      if (seeds) {
        EXPECT_DOUBLE_EQ(st.dialogue_delay, 0.6);
      }
    }
  }
  // The three main quests carry a checklist and a popup that repeats the numbered title.
  int n = 0;
  for (const char* id : {"abrigo", "sustento", "perdao"}) {
    const QuestDef& q = *c.quests.find(id);
    ++n;
    EXPECT_FALSE(q.side) << id;
    EXPECT_TRUE(q.checklist) << id;
    ASSERT_TRUE(q.popup) << id;
    const std::string num = "Etapa " + std::to_string(n);
    EXPECT_TRUE(q.title.starts_with(num + ": ")) << q.title;
    std::string dashed = q.title;
    // Swaps the two characters ": " for a dash, so "Etapa 1: X" becomes "Etapa 1 — X". The title
    // must contain ": ", since replace throws when find gives npos.
    dashed.replace(dashed.find(": "), 2, " — ");
    EXPECT_EQ(q.popup->title, dashed);
    EXPECT_FALSE(q.popup->text.empty());
    EXPECT_FALSE(q.popup->ref.empty());
  }
  const QuestDef& side = *c.quests.find("portas_eden");
  EXPECT_TRUE(side.side);
  EXPECT_FALSE(side.checklist);
  EXPECT_FALSE(side.popup);
  EXPECT_EQ(c.quests.find("abrigo")->ref, "Gênesis 3:21-23");
  EXPECT_EQ(c.quests.find("sustento")->ref, "Gênesis 3:17-19");
  EXPECT_EQ(c.quests.find("perdao")->ref, "Gênesis 4:26; Gênesis 3:15");
  EXPECT_EQ(side.ref, "Gênesis 3:24; Apocalipse 22:2");
  EXPECT_NE(c.quests.find("abrigo")->popup->ref.find("Gênesis 3:21"), std::string::npos);
  EXPECT_EQ(c.quests.find("sustento")->popup->ref, "Gênesis 3:19");
  EXPECT_NE(c.quests.find("perdao")->popup->ref.find("Gênesis 4:26"), std::string::npos);

  // Every place the phase's places register as a target, and nothing beyond.
  const std::set<std::string> places = {"canteiro", "acampamento", "fonte",   "bosque_seco", "pedreira", "colina",
                                        "eden",     "enxada",      "parceiro", "roca",       "fonte_agua", "coleta",
                                        "altar_local", "altar",    "pedra_sagrada", "portas"};
  EXPECT_EQ(targets, places);
  // The set compared above has dropped duplicates, so the length of the list itself is compared
  // too: a target listed twice passes the first check and fails this one.
  EXPECT_EQ(c.targets.size(), places.size());
}

TEST(EdenContent, RewardsGrantSevenTeachingsAndTheVirtueTotals) {
  std::map<std::string, int> granted, virtues;
  std::map<std::string, Strings> by_quest;
  Strings fx;
  for (const auto& [id, q] : content().quests) {
    for (const std::string& t : q.rewards.teachings) {
      ++granted[t];
      by_quest[id].push_back(t);
    }
    for (const auto& [v, n] : q.rewards.virtues) virtues[v] += n;
    EXPECT_TRUE(q.rewards.flags.empty()) << id;
    for (const std::string& e : q.rewards.fx) fx.push_back(id + " " + e);
  }
  EXPECT_EQ(content().teachings.size(), 7u);
  // Together with the lists per quest below, this shows that each teaching is granted once: 1 + 2
  // + 3 + 1 = 7, all different.
  EXPECT_EQ(granted.size(), 7u);
  EXPECT_EQ(virtues, (std::map<std::string, int>{{"sabedoria", 2}, {"fe", 4}, {"compaixao", 1}}));
  EXPECT_EQ(by_quest["abrigo"], Strings{"vestes_de_pele"});
  EXPECT_EQ(by_quest["sustento"], (Strings{"suor_do_rosto", "semeadura_e_colheita"}));
  EXPECT_EQ(by_quest["perdao"], (Strings{"obedecer", "invocar_o_nome", "promessa_redencao"}));
  EXPECT_EQ(by_quest["portas_eden"], Strings{"arvore_da_vida"});
  // Ending the chapter is the only reward effect in the phase and belongs to perdao, so finishing
  // the side quest can't trigger it.
  EXPECT_EQ(fx, Strings{"perdao action:chapter_end"});
  const std::map<std::string, Strings> next = {
      {"abrigo", {"sustento", "portas_eden"}}, {"sustento", {"perdao"}}, {"perdao", {}}, {"portas_eden", {}}};
  // Finishing abrigo opens both the next main quest and the side quest, while perdao opens
  // nothing. A quest that isn't in the table makes at() throw, which fails the test.
  for (const auto& [id, q] : content().quests) EXPECT_EQ(q.next, next.at(id)) << id;

  const std::map<std::string, std::string> refs = {
      {"vestes_de_pele", "Gênesis 3:21"},     {"suor_do_rosto", "Gênesis 3:17-19"},
      {"semeadura_e_colheita", "Gênesis 8:22"}, {"obedecer", "1 Samuel 15:22"},
      {"invocar_o_nome", "Gênesis 4:26"},     {"promessa_redencao", "Gênesis 3:15"},
      {"arvore_da_vida", "Gênesis 3:24; Apocalipse 22:2"}};
  for (const auto& [id, t] : content().teachings) {
    // An unknown id makes at() throw. With the count of seven checked above, the teachings must be
    // exactly those listed here.
    EXPECT_EQ(t.ref, refs.at(id)) << id;
    EXPECT_FALSE(t.title.empty()) << id;
    EXPECT_FALSE(t.text.empty()) << id;
    // A reflection is one sentence.
    ASSERT_FALSE(t.reflection.empty()) << id;
    EXPECT_EQ(t.reflection.back(), '.') << id;
    // With a full stop at the end, a count of one leaves none inside the text. An abbreviation
    // with a full stop, or an ellipsis, would fail as well.
    EXPECT_EQ(std::count(t.reflection.begin(), t.reflection.end(), '.'), 1) << id;
  }
}

TEST(EdenContent, DialoguesHaveTheirSpeakersAndEffects) {
  // P partner, H hero, N narrator, V the Creator's voice, * an effect line.
  const std::map<std::string, std::string> form = {
      {"parceiro_inicio", "PHPPN*"}, {"parceiro_coleta", "P"},   {"parceiro_canteiro", "P"},
      {"choupana_pronta", "NPH"},    {"parceiro_enxada", "P"},   {"sementes", "PN"},
      {"parceiro_roca", "P"},        {"parceiro_esperar", "PN"}, {"trigo_cresceu", "NP"},
      {"colheita", "NHP"},           {"parceiro_perdao", "P"},   {"parceiro_altar", "P"},
      {"construir_altar", "H"},      {"parceiro_orar", "P"},     {"oracao", "NHP*"},
      {"promessa", "NVVHN"},         {"parceiro_fim", "P"},      {"querubim", "NHN"},
      {"portas_fechadas", "N"},      {"parceiro_padrao", "P"}};
  const std::map<std::string, char> code = {
      {"{parceiro}", 'P'}, {"{heroi}", 'H'}, {"Narrador", 'N'}, {"Voz do Criador", 'V'}};
  EXPECT_EQ(content().dialogues.size(), 20u);
  Strings effects;
  for (const auto& [id, d] : content().dialogues) {
    ASSERT_TRUE(form.count(id)) << id;
    std::string got;
    // Builds the dialogue's form with one letter for each line. "PHPPN*" stands for partner, hero,
    // partner twice, narrator and a closing effect line, so a line that is added, dropped or moved
    // changes the string.
    for (const DialogueLine& l : d) {
      if (l.is_effect_line()) {
        got += '*';
        for (const std::string& e : l.fx) effects.push_back(id + " " + e);
        // An effect line has no spoken text to check, so it must be left before the text is
        // dereferenced below.
        continue;
      }
      EXPECT_FALSE(l.t->empty()) << id;
      // An unknown speaker becomes '?', which no form contains, so the comparison fails and its
      // output shows the position of the line.
      got += code.count(l.s) ? code.at(l.s) : '?';
    }
    EXPECT_EQ(got, form.at(id)) << id;
    each_line(d, [&](const DialogueLine& l) {
      if (!l.is_effect_line()) {
        EXPECT_TRUE(code.count(l.s)) << id << ": " << l.s;
      }
    });
  }
  // The phase's only dialogue effects.
  EXPECT_EQ(effects, (Strings{"parceiro_inicio flag:falou_inicio", "oracao action:altar_light"}));
  // "{objetivo}" names the open tasks in the two reminders only.
  Strings objective;
  for (const auto& [id, d] : content().dialogues)
    each_line(d, [&](const DialogueLine& l) {
      // The text is tested for presence first because a line may have none.
      if (l.t && l.t->find("{objetivo}") != std::string::npos) objective.push_back(id);
    });
  EXPECT_EQ(objective, (Strings{"parceiro_coleta", "parceiro_roca"}));
}

TEST(EdenContent, ThePrayerIsTheOnlyQuestionAndEachWrongAnswerHasItsOwnReply) {
  int questions = 0;
  for (const auto& [id, d] : content().dialogues)
    each_line(d, [&](const DialogueLine& l) {
      if (l.is_question()) ++questions;
    });
  EXPECT_EQ(questions, 1);
  const Dialogue& d = dialogue("oracao");
  // The form is "NHP*", so index 1 is the hero's question, 2 the partner's plea and 3 the effect
  // line. The size is asserted because all three are indexed below.
  ASSERT_EQ(d.size(), 4u);
  const DialogueLine& q = d[1];
  ASSERT_TRUE(q.is_question());
  EXPECT_EQ(q.s, "{heroi}");
  ASSERT_EQ(q.choices.size(), 3u);
  // Compared as an optional so that a choice with no mark at all differs from both a right and a
  // wrong one.
  EXPECT_EQ(q.choices[0].ok, std::optional<bool>(true));
  EXPECT_TRUE(q.choices[0].reply.empty());
  const std::vector<DialogueLine>& wrong = q.choices[1].reply;
  ASSERT_EQ(wrong.size(), 1u);  // one narrator line
  EXPECT_EQ(wrong[0].s, "Narrador");
  ASSERT_TRUE(wrong[0].t);
  // Each wrong answer has its own narrator line: the complaint is told as a complaint,
  // the proud claim as pride.
  const std::pair<int, const char*> replies[] = {{1, "queixa"}, {2, "orgulho"}};
  for (const auto& [i, word] : replies) {
    const DialogueChoice& c = q.choices[i];
    EXPECT_EQ(c.ok, std::optional<bool>(false)) << i;
    ASSERT_EQ(c.reply.size(), 1u) << i;
    EXPECT_EQ(c.reply[0].s, wrong[0].s);
    ASSERT_TRUE(c.reply[0].t);
    // The search is for an exact, case-sensitive word inside the reply, so the rest of the
    // sentence may be reworded freely as long as that word stays.
    EXPECT_NE(c.reply[0].t->find(word), std::string::npos) << *c.reply[0].t;
    // Neither the wrong answers nor the right one carry effects. The light comes from the
    // dialogue's last line alone.
    EXPECT_TRUE(c.fx.empty());
  }
  EXPECT_TRUE(q.choices[0].fx.empty());
  // Only after the right answer: the partner's closing plea, then the light.
  EXPECT_EQ(d[2].s, "{parceiro}");
  EXPECT_EQ(d[3].fx, Strings{"action:altar_light"});
}

TEST(EdenContent, PartnerRulesInTheirOrder) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.rules.keys(), Strings{"parceiro"});
  // The order is part of the rules, as several conditions can hold at once. On a new game the
  // first three all do, and the partner must give parceiro_inicio. Likewise the rule for
  // sustento's stage 5 must stand before active:sustento, or the waiting line would be hidden by
  // the field's reminder. The unconditional rule comes last for the same reason.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"stage:abrigo:0&!flag:falou_inicio", "parceiro_inicio"},
      {"stage:abrigo:0", "parceiro_coleta"},
      {"active:abrigo", "parceiro_canteiro"},
      {"stage:sustento:0", "parceiro_enxada"},
      {"stage:sustento:5", "parceiro_esperar"},
      {"active:sustento", "parceiro_roca"},
      {"stage:perdao:0", "parceiro_perdao"},
      {"stage:perdao:1", "parceiro_altar"},
      {"stage:perdao:2", "parceiro_altar"},
      {"stage:perdao:3", "parceiro_orar"},
      {"done:perdao", "parceiro_fim"},
      {"always", "parceiro_padrao"}};
  const std::vector<DialogueRule>& rules = *c.rules.find("parceiro");
  ASSERT_EQ(rules.size(), want.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i].condition, want[i].first) << i;
    EXPECT_EQ(rules[i].result, want[i].second) << i;
    EXPECT_TRUE(c.dialogues.contains(rules[i].result)) << rules[i].result;
  }
  // Every dialogue is used: by a rule, a stage, the director or an interaction point.
  std::set<std::string> used;
  for (const DialogueRule& r : rules) used.insert(r.result);
  for (const auto& [id, q] : c.quests)
    for (const QuestStage& s : q.stages)
      if (!s.start_dialogue.empty()) used.insert(s.start_dialogue);
  // These names are kept by hand because the content doesn't say who asks for them. A dialogue
  // newly requested by the director or by a point must be added here.
  for (const char* d : {"choupana_pronta", "parceiro_esperar", "trigo_cresceu", "colheita", "promessa",  // director
                        "construir_altar", "oracao", "querubim", "portas_fechadas"})                   // points
    used.insert(d);
  for (const auto& [id, d] : c.dialogues) EXPECT_TRUE(used.count(id)) << id;
  // The loop above shows that each dialogue is used; equal sizes then show the reverse, that no
  // name in the set lacks a dialogue. Both come to 20.
  EXPECT_EQ(used.size(), c.dialogues.size());
}

// Each keyboard phrase stands where touch mode must replace it, and nowhere else; texts that
// are never filled carry neither placeholders nor keyboard phrases.
TEST(EdenContent, TouchPhrasesAndPlaceholdersStandWhereTheyAreFilled) {
  const PhaseContent& c = content();
  // Lists the keyboard phrases found in a text. It works on a copy and replaces each phrase as it
  // goes, so words consumed by an earlier phrase aren't reported again for a later, shorter one.
  auto phrases = [](const std::string& text) {
    Strings found;
    std::string rest = text;
    for (const auto& [from, to] : Game::touch_phrases()) {
      std::string::size_type at;
      bool hit = false;
      // The search starts again from the beginning after each replacement, so it ends only if the
      // touch wording doesn't contain the keyboard phrase it replaces.
      while ((at = rest.find(from)) != std::string::npos) {
        rest.replace(at, from.size(), to);
        hit = true;
      }
      // A phrase is reported once for a text, however often it occurs there.
      if (hit) found.push_back(from);
    }
    return found;
  };
  // Maps each phrase to the places where it was found, written as the dialogue with its line index
  // and speaker, the quest with its stage, or the quest's popup.
  std::map<std::string, Strings> where;
  for (const auto& [id, d] : c.dialogues) {
    int i = 0;
    each_line(d, [&, id = id](const DialogueLine& l) {
      if (l.t)
        for (const std::string& p : phrases(*l.t)) where[p].push_back(id + " " + std::to_string(i) + " " + l.s);
      for (const DialogueChoice& ch : l.choices) {
        EXPECT_TRUE(phrases(ch.t).empty()) << id;
        EXPECT_EQ(ch.t.find('{'), std::string::npos) << id;
      }
      // Counts effect lines and silent lines too, so the index is the position in the walk. In
      // parceiro_inicio, whose form is "PHPPN*", index 4 is the narrator.
      ++i;
    });
  }
  for (const auto& [id, q] : c.quests) {
    for (std::size_t s = 0; s < q.stages.size(); ++s)
      for (const QuestTask& t : q.stages[s].tasks)
        for (const std::string& p : phrases(t.text)) where[p].push_back(id + " stage " + std::to_string(s));
    if (q.popup)
      for (const std::string& p : phrases(q.popup->text)) where[p].push_back(id + " popup");
    // These three texts must be plain. Task texts and the popup's text are left out of this check
    // because they may carry keyboard phrases, which are collected above.
    for (const std::string* s : {&q.title, &q.summary, &q.ref}) {
      EXPECT_TRUE(phrases(*s).empty()) << id;
      EXPECT_EQ(s->find('{'), std::string::npos) << id;
    }
    if (q.popup) {
      EXPECT_EQ(q.popup->ref.find('{'), std::string::npos) << id;
    }
  }
  for (const auto& [id, t] : c.teachings)
    for (const std::string* s : {&t.title, &t.text, &t.reflection}) {
      EXPECT_TRUE(phrases(*s).empty()) << id;
      EXPECT_EQ(s->find('{'), std::string::npos) << id;
    }
  const std::map<std::string, Strings> want = {
      {"aperte E (ou clique nela)", {"parceiro_inicio 4 Narrador"}},
      {"aperte E (ou clique)", {"abrigo popup"}},
      {"Segure F", {"parceiro_esperar 1 Narrador"}},
      {"segure F", {"sustento stage 5"}}};
  // The whole maps are compared, so the test fails both when a phrase is lost from its place and
  // when it turns up in a new one. "Segure F" and "segure F" are separate keys because the search
  // is case-sensitive.
  EXPECT_EQ(where, want);
}

// The phase played on Game by the events its places, director and dialogue box emit.
class EdenPlay : public lum_test::ContentPlay {
 protected:
  void SetUp() override { open("eden"); }

  void talk(const std::string& want) {
    const std::string d = game->dialogue_for("parceiro");
    // A failed assertion leaves only this helper, so the wrong dialogue isn't played, but the
    // calling test goes on.
    ASSERT_EQ(d, want);
    play(d, "talk:parceiro");
  }
  // An interaction point: its condition holds now; used, it applies its effects, then plays its
  // dialogue or emits its event at once.
  void use(const std::string& cond, const std::string& event, const Strings& fx = {}, const std::string& d = {}) {
    // Checked before anything changes, so a point that is closed at this moment fails without
    // touching the game's state.
    ASSERT_TRUE(game->check(cond)) << cond;
    game->apply_effects(fx);
    if (d.empty()) game->emit_event(event);
    else play(d, event);
  }
  void pickups(const std::string& key, const std::string& quest, const std::string& event, int need, int offered) {
    for (int i = 0; i < offered; ++i) {
      // With the key "arvore_" the first condition is
      // "need:abrigo:coletar:madeira&!flag:col_arvore_0". Of 14 trees offered for 10 needed, 0 to
      // 9 are used and 10 to 13 are refused. Those four have no flag of their own yet, so it is
      // the full task that refuses them.
      const std::string cond = "need:" + quest + ":" + event + "&!flag:col_" + key + std::to_string(i);
      if (i < need) use(cond, event, {"flag:col_" + key + std::to_string(i)});
      else EXPECT_FALSE(game->check(cond)) << "a full task closes the pickups: " << key << i;
    }
  }
  void plots(const std::string& cond, const std::string& flag, const std::string& event, int stage) {
    for (int i = 0; i < 3; ++i) {
      // Checked before each of the three plots, so the stage may not move on after the first or
      // the second. The move after the third is left to the caller to check.
      expect_stage("sustento", stage);
      const std::string f = flag + std::to_string(i);
      use(cond + "&!flag:" + f, event, {"flag:" + f});
      // The same plot can't be worked twice: its flag is now set, whether or not the stage is
      // still the same.
      EXPECT_FALSE(game->check(cond + "&!flag:" + f));
    }
  }
};

TEST_F(EdenPlay, ThePhaseFromTheFirstTalkToTheEndCard) {
  expect_stage("abrigo", 0);
  EXPECT_EQ(game->tracked, "abrigo");
  talk("parceiro_inicio");
  EXPECT_TRUE(game->has_flag("falou_inicio"));
  talk("parceiro_coleta");
  // The "{objetivo}" in this line is filled with the open tasks and their progress, here no wood
  // out of ten.
  EXPECT_NE(game->fill_dialogue_text(*dialogue("parceiro_coleta")[0].t).find(" (0/10)"), std::string::npos);
  pickups("arvore_", "abrigo", "coletar:madeira", 10, 14);
  // The wood is complete, but the stage has a second task, so it must wait for the five stones.
  expect_stage("abrigo", 0);
  pickups("pedra_", "abrigo", "coletar:pedra", 5, 8);
  expect_stage("abrigo", 1);
  talk("parceiro_canteiro");
  game->emit_event("reach:canteiro");
  expect_stage("abrigo", 2);
  // Stages 1 and 2 share one line, since both fall to the rule active:abrigo.
  EXPECT_EQ(game->dialogue_for("parceiro"), "parceiro_canteiro");
  game->emit_event("built:choupana");  // the director, at the end of the hut's build
  play("choupana_pronta");
  EXPECT_TRUE(game->is_done("abrigo"));
  expect_stage("sustento", 0);
  // The side quest opens at the same time as sustento, yet the tracked quest must be the main one.
  expect_stage("portas_eden", 0);
  EXPECT_EQ(game->tracked, "sustento");

  talk("parceiro_enxada");
  use("stage:sustento:0", "interact:enxada", {"flag:tem_enxada"});
  talk("parceiro_roca");
  plots("stage:sustento:1", "arado_", "arar", 1);
  expect_stage("sustento", 2);
  EXPECT_EQ(game->current_stage("sustento")->start_dialogue, "sementes");
  play("sementes");
  plots("stage:sustento:2", "plantado_", "plantar", 2);
  // The spring serves stages 3 and 4 while no water is carried. Drawing sets the flag that closes
  // it and completes stage 3, and the same flag then opens the plots for watering.
  const std::string spring = "stage_ge:sustento:3&!stage_ge:sustento:5&!flag:carregando_agua";
  EXPECT_FALSE(game->check("stage:sustento:4&flag:carregando_agua")) << "no water yet";
  use(spring, "draw:agua", {"flag:carregando_agua"});
  EXPECT_FALSE(game->check(spring)) << "one bucket at a time";
  plots("stage:sustento:4&flag:carregando_agua", "regado_", "regar", 4);
  // Must come before the spring is checked again: with the flag still set the condition would fail
  // anyway, and the check would prove nothing about the stage limit.
  game->set_flag("carregando_agua", false);  // the director, after the third watering
  expect_stage("sustento", 5);
  EXPECT_FALSE(game->check(spring));
  talk("parceiro_esperar");  // not the field's reminder
  game->emit_event("grown:trigo");
  play("trigo_cresceu");
  plots("stage:sustento:6", "colhido_", "colher", 6);
  play("colheita");
  EXPECT_TRUE(game->is_done("sustento"));
  expect_stage("perdao", 0);
  EXPECT_EQ(game->tracked, "perdao");

  talk("parceiro_perdao");
  pickups("sagrada_", "perdao", "coletar:pedra_sagrada", 7, 9);
  expect_stage("perdao", 1);
  talk("parceiro_altar");
  use("stage:perdao:1", "interact:altar_local", {}, "construir_altar");
  expect_stage("perdao", 2);
  talk("parceiro_altar");
  game->emit_event("built:altar");
  expect_stage("perdao", 3);
  talk("parceiro_orar");
  use("stage:perdao:3", "interact:altar", {}, "oracao");
  EXPECT_EQ(actions, Strings{"altar_light:"});
  // The prayer lights the altar but doesn't finish the stage, whose task waits for
  // dialog:promessa.
  expect_stage("perdao", 3);
  play("promessa");  // requested by the director after the light
  EXPECT_TRUE(game->is_done("perdao"));
  // The second action is perdao's reward effect, which runs when the quest is completed by the
  // promise.
  EXPECT_EQ(actions, (Strings{"altar_light:", "chapter_end:"}));
  // The side quest is still open, and the partner speaks the closing words.
  expect_stage("portas_eden", 0);
  talk("parceiro_fim");

  // The closed gate is defined as "not at stage 1", so it holds before the hero reaches Eden and
  // again once the side quest is done. Only in between does the cherub's point replace it.
  const std::string closed = "!stage:portas_eden:1", sword = "stage:portas_eden:1";
  use(closed, "interact:portas", {}, "portas_fechadas");
  game->emit_event("reach:eden");
  expect_stage("portas_eden", 1);
  EXPECT_FALSE(game->check(closed));
  use(sword, "interact:querubim", {}, "querubim");
  EXPECT_TRUE(game->is_done("portas_eden"));
  EXPECT_TRUE(game->check(closed));
  talk("parceiro_fim");

  for (const std::string& q : game->quest_order()) EXPECT_TRUE(game->is_done(q)) << q;
  EXPECT_EQ(game->teachings.size(), 7u);
  EXPECT_EQ(game->virtue("sabedoria"), 2);
  EXPECT_EQ(game->virtue("fe"), 4);
  EXPECT_EQ(game->virtue("compaixao"), 1);
  // Finishing the side quest after the end card must not show the card a second time.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "chapter_end:"), 1);
}

TEST_F(EdenPlay, AHeroWhoGathersFirstNeverHearsTheOpening) {
  pickups("arvore_", "abrigo", "coletar:madeira", 10, 10);
  // All the wood is gathered, but the stones keep the quest at stage 0 and the flag is unset, so
  // the opening is still offered.
  EXPECT_EQ(game->dialogue_for("parceiro"), "parceiro_inicio") << "still gathering";
  pickups("pedra_", "abrigo", "coletar:pedra", 5, 5);
  // At stage 1 the opening's condition can no longer hold. The flag stays unset because only the
  // effect line of parceiro_inicio sets it.
  talk("parceiro_canteiro");
  EXPECT_FALSE(game->has_flag("falou_inicio"));
}

TEST_F(EdenPlay, TheSideQuestAloneDoesNotEndThePhase) {
  pickups("arvore_", "abrigo", "coletar:madeira", 10, 10);
  pickups("pedra_", "abrigo", "coletar:pedra", 5, 5);
  game->emit_event("reach:canteiro");
  // This completes abrigo and opens the side quest, so the two events for Eden must come after it
  // to count.
  game->emit_event("built:choupana");
  game->emit_event("reach:eden");
  game->emit_event("interact:querubim");
  EXPECT_TRUE(game->is_done("portas_eden"));
  // No action has run, as chapter_end belongs to perdao, which hasn't been reached. The main line
  // stays where it was, at sustento's first stage.
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(game->dialogue_for("parceiro"), "parceiro_enxada");
  EXPECT_EQ(game->tracked, "sustento");
}

}  // namespace
