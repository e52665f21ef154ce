// The Galilee chapter's content: its fixed form (quests, stages, dialogues, speakers,
// questions, rules, teachings, rewards) and the whole chapter played on Game by the
// events that the places, the director and the dialogue box emit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"
#include "data/lang.h"
#include "engine/core/scene_tree.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "phases/content_play.h"
#include "phases/phase_content.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

const PhaseContent& content() { return lum_test::phase_content("galileia"); }
const Dialogue& dialogue(const std::string& id) { return lum_test::dialogue_of(content(), id); }

// The spoken lines of a dialogue (effect lines left out), replies not included.
std::vector<const DialogueLine*> spoken(const Dialogue& d) {
  // The pointers lead into the dialogue passed in, so they stay good only as long as that dialogue
  // does; nothing is copied.
  std::vector<const DialogueLine*> out;
  for (const DialogueLine& l : d)
    if (!l.is_effect_line()) out.push_back(&l);
  return out;
}

// Adds to the set given, so one set can gather the speakers of many dialogues. A reply is a list
// of lines like any other and may hold choices of its own, hence the recursion; a name heard only
// in a reply is collected too.
void collect_speakers(const std::vector<DialogueLine>& lines, std::set<std::string>& out) {
  for (const DialogueLine& l : lines) {
    // An effect line is not spoken, so its speaker field must not enter the set.
    if (!l.is_effect_line()) out.insert(l.s);
    for (const DialogueChoice& c : l.choices) collect_speakers(c.reply, out);
  }
}

// Pins the sizes and the order of the chapter's tables. Adding or removing a quest, dialogue, rule
// set, teaching, target or speaker must be matched here, and several of these numbers return in
// the tests below.
TEST(GalileiaContent, Totals) {
  const PhaseContent& c = content();
  EXPECT_EQ(c.first_quest, "nazare");
  const Strings order = {"nazare", "batismo", "deserto", "chamado", "cana", "sermao", "paes", "tempestade", "ovelha"};
  EXPECT_EQ(c.order, order);
  // The quests must also be stored in playing order, not merely be named in that order by the
  // separate list.
  EXPECT_EQ(c.quests.keys(), order);
  EXPECT_EQ(c.dialogues.size(), 61u);
  EXPECT_EQ(c.rules.size(), 18u);
  EXPECT_EQ(c.teachings.size(), 14u);

  // A set drops duplicates, so 26 entries in both the list and the set mean that no target is
  // listed twice.
  const std::set<std::string> targets(c.targets.begin(), c.targets.end());
  EXPECT_EQ(c.targets.size(), 26u);
  EXPECT_EQ(targets.size(), 26u);

  std::set<std::string> speakers;
  for (const auto& [id, d] : c.dialogues) collect_speakers(d, speakers);
  const std::set<std::string> want = {
      "Jesus",    "Narrador", "Maria",     "João Batista", "Voz do céu", "O Tentador", "Simão",
      "André",    "Tiago",    "João",      "Filipe",       "Servente",   "Mestre-sala", "Noivo",
      "Ouvinte",  "Menino",   "Mulher",    "Homem",        "Pastor",     "Aldeão",     "Aldeã",
      "Convidada", "Convidado", "Pescador", "Ancião",       "Morador",    "Soldado romano", "Discípulo"};
  // Checks the expected list itself: a name written twice above would shrink the set below 28 and
  // show here, before the comparison with the content.
  EXPECT_EQ(want.size(), 28u);
  EXPECT_EQ(speakers, want);
}

// Sums the rewards over all quests. The play-through at the end of the file must arrive at the
// same teachings and virtues, so a change to one reward has to be carried into both tests.
TEST(GalileiaContent, RewardsGrantEveryTeachingOnceAndTheVirtueTotals) {
  std::map<std::string, int> granted, virtues;
  int flags = 0, effects = 0;
  for (const auto& [id, q] : content().quests) {
    for (const std::string& t : q.rewards.teachings) ++granted[t];
    for (const auto& [v, n] : q.rewards.virtues) virtues[v] += n;
    flags += int(q.rewards.flags.size());
    effects += int(q.rewards.fx.size());
  }
  // Counts distinct teachings, 14 like the chapter's own table of them; a teaching granted by two
  // quests would still count once here.
  EXPECT_EQ(granted.size(), 14u);
  EXPECT_EQ(virtues, (std::map<std::string, int>{{"fe", 8}, {"compaixao", 7}, {"sabedoria", 4}}));
  // Only the last main quest carries a flag and an effect: the water-walking gift and the end.
  const QuestRewards& last = content().quests.find("tempestade")->rewards;
  EXPECT_EQ(last.flags, Strings{"andar_sobre_aguas"});
  EXPECT_EQ(last.fx, Strings{"action:chapter_end"});
  // Together with the check on the last quest this proves the other quests have none: one flag in
  // all, and that one is already found on tempestade. The effects work the same way.
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(effects, 1);

  // What each quest opens when it is finished. nazare opens two, the main line's batismo and the
  // side quest ovelha; tempestade and ovelha open nothing and so end their lines.
  const std::map<std::string, Strings> next = {
      {"nazare", {"batismo", "ovelha"}}, {"batismo", {"deserto"}}, {"deserto", {"chamado"}},
      {"chamado", {"cana"}},             {"cana", {"sermao"}},      {"sermao", {"paes"}},
      {"paes", {"tempestade"}},          {"tempestade", {}},        {"ovelha", {}}};
  // Using at() makes a quest that the table lacks throw and fail the test, where operator[] would
  // quietly compare with an empty list.
  for (const auto& [id, q] : content().quests) EXPECT_EQ(q.next, next.at(id)) << id;
}

// Walks one flat table of stages, in which the rows of a quest must stand in stage order because
// the stage number is not written but counted.
TEST(GalileiaContent, StagesAreSingleTasksWithTheirEventsAndTargets) {
  struct Row {
    const char* quest;
    const char* event;
    int count;
    const char* target;
  };
  const Row rows[] = {
      {"nazare", "talk:maria", 1, "maria"},
      {"nazare", "interact:bancada", 1, "bancada"},
      {"nazare", "talk:maria", 1, "maria"},
      {"batismo", "reach:jordao", 1, "joao"},
      {"batismo", "talk:joao", 1, "joao"},
      {"batismo", "reach:agua_batismo", 1, "agua_batismo"},
      {"batismo", "dialog:voz_ceu", 1, "agua_batismo"},
      {"deserto", "reach:deserto", 1, "deserto"},
      {"deserto", "dialog:tentacoes", 1, "deserto"},
      {"chamado", "reach:cafarnaum", 1, "cafarnaum"},
      {"chamado", "talk:pedro", 1, "pedro"},
      {"chamado", "talk:tiago", 1, "tiago"},
      {"cana", "reach:cana", 1, "cana"},
      {"cana", "talk:maria", 1, "maria"},
      {"cana", "fill:talha", 6, "poco_cana"},
      {"cana", "interact:talhas", 1, "talhas"},
      {"cana", "talk:mestre_sala", 1, "mestre_sala"},
      {"sermao", "reach:monte", 1, "monte"},
      {"sermao", "dialog:sermao", 1, "pedra_sermao"},
      {"paes", "reach:betsaida", 1, "betsaida"},
      {"paes", "talk:andre", 1, "andre"},
      {"paes", "talk:menino", 1, "menino"},
      {"paes", "interact:cesto", 1, "cesto"},
      {"paes", "feed:grupo", 5, "multidao"},
      {"paes", "talk:andre", 1, "andre"},
      {"tempestade", "reach:cais", 1, "cais"},
      {"tempestade", "talk:pedro", 1, "pedro"},
      {"tempestade", "boat_storm", 1, "barco"},
      {"tempestade", "interact:acalmar", 1, "barco"},
      {"tempestade", "boat_arrived", 1, "barco"},
      {"ovelha", "talk:pastor", 1, "pastor"},
      {"ovelha", "interact:ovelha", 1, "ovelha"},
      {"ovelha", "talk:pastor", 1, "pastor"},
  };
  // The next stage to check for each quest, starting from 0 on first use. The third nazare row,
  // for instance, reads index 2, the second talk with maria.
  std::map<std::string, std::size_t> next_stage;
  for (const Row& r : rows) {
    const QuestDef* q = content().quests.find(r.quest);
    ASSERT_NE(q, nullptr) << r.quest;
    const std::size_t i = next_stage[r.quest]++;
    // Must stop the test before the stage is indexed: a row too many for a quest would otherwise
    // read past the end of its stages.
    ASSERT_LT(i, q->stages.size()) << r.quest;
    const QuestStage& s = q->stages[i];
    const std::string at = std::string(r.quest) + " stage " + std::to_string(i);
    // Stops here unless there is exactly one task, since the lines below read tasks[0] without a
    // further check.
    ASSERT_EQ(s.tasks.size(), 1u) << at;
    EXPECT_EQ(s.tasks[0].event, r.event) << at;
    EXPECT_EQ(s.tasks[0].count, r.count) << at;
    EXPECT_FALSE(s.tasks[0].text.empty()) << at;
    EXPECT_EQ(s.target, r.target) << at;
    EXPECT_TRUE(s.fx.empty()) << at;
    // Stage 1 of deserto is the one stage that starts a dialogue by itself, after a delay of 1.5;
    // for every other row the name must be empty.
    const bool temptations = std::string(r.quest) == "deserto" && i == 1;
    EXPECT_EQ(s.start_dialogue, temptations ? "tentacoes" : "") << at;
    if (temptations) {
      EXPECT_DOUBLE_EQ(s.dialogue_delay, 1.5);
    }
  }
  for (const auto& [id, q] : content().quests) {
    // Closes the table from the other side: the count of rows read for a quest must equal its
    // stages, so a stage added to the content without a row fails here.
    EXPECT_EQ(q.stages.size(), next_stage[id]) << id;
    EXPECT_EQ(q.side, id == "ovelha") << id;
    EXPECT_FALSE(q.checklist) << id;
    EXPECT_FALSE(q.popup.has_value()) << id;
  }
}

// The questions: choices per question, the right one, and one shared reply for every wrong one.
TEST(GalileiaContent, QuestionsOfTheTemptationsAndTheSermon) {
  // What is expected of one dialogue that asks questions: its count of spoken lines, then one
  // entry per question in both lists. For tentacoes, {3, 2, 2} and {1, 0, 1} mean that the first
  // question has three choices and the second of them is right.
  struct Case {
    const char* id;
    std::size_t spoken;
    std::vector<std::size_t> choices;
    std::vector<std::size_t> right;  // from 0
    const char* asker;
  };
  const Case cases[] = {
      {"tentacoes", 6, {3, 2, 2}, {1, 0, 1}, "O Tentador"},
      {"sermao", 12, {3, 2, 3, 2, 3, 2}, {1, 0, 2, 0, 2, 0}, "Jesus"},
  };
  // Gathers the wrong-answer texts of both dialogues, to be compared after the loop.
  std::set<std::string> wrong_replies;
  for (const Case& c : cases) {
    const Dialogue& d = dialogue(c.id);
    EXPECT_EQ(spoken(d).size(), c.spoken) << c.id;
    // spoken() leaves effect lines out, so equal sizes mean there was none to leave out.
    EXPECT_EQ(spoken(d).size(), d.size()) << c.id << " has no effect line";
    std::vector<std::size_t> choices, right;
    std::set<std::string> replies;
    for (const DialogueLine& l : d) {
      // Choices on a line that is not a question would be free choices, which these two dialogues
      // must not have.
      if (!l.is_question()) {
        EXPECT_TRUE(l.choices.empty()) << c.id;
        continue;
      }
      EXPECT_EQ(l.s, c.asker) << c.id;
      choices.push_back(l.choices.size());
      for (std::size_t k = 0; k < l.choices.size(); ++k) {
        const DialogueChoice& ch = l.choices[k];
        EXPECT_TRUE(ch.fx.empty()) << c.id;
        // A choice with no mark at all counts as wrong, and must then carry the narrator's reply
        // like the others.
        if (ch.ok.value_or(false)) {
          // Pushed once per right choice, so a question with two right answers, or with none,
          // changes the length of the list and fails the comparison with the expected one.
          right.push_back(k);
          EXPECT_TRUE(ch.reply.empty()) << c.id << " right answer plays nothing extra";
          continue;
        }
        // The size must be settled first, because the next lines read reply[0].
        ASSERT_EQ(ch.reply.size(), 1u) << c.id;
        EXPECT_EQ(ch.reply[0].s, "Narrador") << c.id;
        replies.insert(*ch.reply[0].t);
      }
    }
    EXPECT_EQ(choices, c.choices) << c.id;
    EXPECT_EQ(right, c.right) << c.id;
    // The set keeps distinct texts only: however many wrong choices there were, one entry is left
    // if they share the same reply.
    EXPECT_EQ(replies.size(), 1u) << c.id << ": one reply for every wrong choice";
    wrong_replies.insert(replies.begin(), replies.end());
  }
  // Each dialogue added exactly one text, so two entries here mean the texts differ; a shared one
  // would leave a single entry.
  EXPECT_EQ(wrong_replies.size(), 2u) << "the temptations and the sermon reply differently";
  // Besides those two, no other dialogue of the chapter asks a question.
  for (const auto& [id, d] : content().dialogues) {
    if (id == "tentacoes" || id == "sermao") continue;
    for (const DialogueLine& l : d) EXPECT_FALSE(l.is_question()) << id;
  }
}

// Every dialogue's spoken speakers in order, and its effect lines.
TEST(GalileiaContent, DialoguesHaveTheirSpeakersAndEffects) {
  // One dialogue: who speaks, line by line, with a name repeated for each line in a row. An empty
  // fx list means the dialogue must have no effect line at all.
  struct Row {
    const char* id;
    Strings speakers;
    Strings fx;  // the effects of its one effect line, which ends the dialogue
  };
  const Row rows[] = {
      {"maria_inicio", {"Maria", "Jesus", "Maria", "Narrador"}, {}},
      {"maria_trabalho", {"Maria"}, {}},
      {"bancada", {"Narrador", "Jesus"}, {}},
      {"maria_despedida", {"Jesus", "Maria", "Maria", "Narrador"}, {}},
      {"maria_padrao", {"Maria"}, {}},
      {"joao_antes", {"João Batista"}, {}},
      {"joao_batismo", {"João Batista", "João Batista", "Jesus", "João Batista"}, {}},
      {"joao_entre", {"João Batista"}, {}},
      {"voz_ceu", {"Narrador", "Voz do céu", "João Batista"}, {}},
      {"joao_padrao", {"João Batista"}, {}},
      {"tentacoes", {"Narrador", "O Tentador", "O Tentador", "O Tentador", "Narrador", "Narrador"}, {}},
      {"pedro_padrao", {"Simão"}, {}},
      {"pedro_chamado", {"Simão", "Jesus", "Jesus", "André", "Narrador"}, {"action:follow:pedro", "action:follow:andre"}},
      {"tiago_padrao", {"Tiago"}, {}},
      {"tiago_chamado", {"Tiago", "Jesus", "João", "Narrador"}, {"action:follow:tiago", "action:follow:joao_ap"}},
      {"joao_ap_chamado",
       {"João", "Jesus", "Tiago", "Narrador"},
       {"action:follow:tiago", "action:follow:joao_ap", "event:talk:tiago"}},
      {"pedro_seguidor", {"Simão"}, {}},
      {"andre_seguidor", {"André"}, {}},
      {"tiago_seguidor", {"Tiago"}, {}},
      {"joao_ap_seguidor", {"João"}, {}},
      {"joao_ap_padrao", {"João"}, {}},
      {"maria_cana", {"Maria", "Jesus", "Maria", "Jesus", "Narrador"}, {}},
      {"maria_cana_espera", {"Maria"}, {}},
      {"maria_depois", {"Maria"}, {}},
      {"servente_talhas", {"Servente"}, {}},
      {"servente_padrao", {"Servente"}, {}},
      {"bencao_talhas", {"Jesus", "Narrador"}, {}},
      {"mestre_vinho", {"Mestre-sala", "Mestre-sala", "Narrador"}, {}},
      {"mestre_padrao", {"Mestre-sala"}, {}},
      {"mestre_depois", {"Mestre-sala"}, {}},
      {"noivo_padrao", {"Noivo"}, {}},
      {"sermao",
       {"Narrador", "Jesus", "Jesus", "Jesus", "Jesus", "Jesus", "Discípulo", "Jesus", "Jesus", "Jesus", "Jesus",
        "Narrador"},
       {}},
      {"multidao_monte", {"Ouvinte"}, {}},
      {"multidao_monte_2", {"Ouvinte"}, {}},
      {"andre_paes", {"Filipe", "André", "Jesus"}, {}},
      {"andre_paes_espera", {"André"}, {}},
      {"menino_paes", {"Menino", "Jesus", "Narrador"}, {}},
      {"menino_padrao", {"Menino"}, {}},
      {"bencao_paes", {"Narrador", "Jesus"}, {}},
      {"andre_cestos", {"André", "Jesus", "Narrador", "Jesus"}, {"action:spawn_baskets"}},
      {"multidao_betsaida", {"Mulher"}, {}},
      {"multidao_betsaida_2", {"Homem"}, {}},
      {"pedro_travessia", {"Jesus", "Simão"}, {"action:start_boat"}},
      {"tempestade_panico", {"Narrador", "Simão", "João", "Narrador"}, {}},
      {"calmaria", {"Jesus", "Narrador", "Jesus", "Tiago"}, {}},
      {"pastor_pedido", {"Pastor", "Jesus", "Pastor"}, {}},
      {"pastor_espera", {"Pastor"}, {}},
      {"pastor_alegria", {"Pastor", "Jesus"}, {"action:return_sheep"}},
      {"pastor_depois", {"Pastor"}, {}},
      {"pastor_padrao", {"Pastor"}, {}},
      {"aldeao_nazare_1", {"Aldeão"}, {}},
      {"aldeao_nazare_2", {"Aldeã"}, {}},
      {"aldeao_nazare_3", {"Aldeão"}, {}},
      {"aldeao_nazare_4", {"Aldeão"}, {}},
      {"aldeao_cana_1", {"Convidada"}, {}},
      {"aldeao_cana_2", {"Convidado"}, {}},
      {"aldeao_cafarnaum_1", {"Pescador"}, {}},
      {"aldeao_cafarnaum_2", {"Mulher"}, {}},
      {"aldeao_cafarnaum_3", {"Ancião"}, {}},
      {"gadara_1", {"Morador"}, {}},
      {"soldado_1", {"Soldado romano"}, {}},
  };
  // Collects the table's ids in the order written, for the comparison with the content's own order
  // at the end.
  Strings ids;
  for (const Row& r : rows) {
    ids.push_back(r.id);
    const Dialogue& d = dialogue(r.id);
    Strings speakers;
    for (const DialogueLine* l : spoken(d)) speakers.push_back(l->s);
    EXPECT_EQ(speakers, r.speakers) << r.id;
    std::vector<const DialogueLine*> effect_lines;
    for (const DialogueLine& l : d)
      if (l.is_effect_line()) effect_lines.push_back(&l);
    if (r.fx.empty()) {
      EXPECT_TRUE(effect_lines.empty()) << r.id;
    } else {
      // Needed before effect_lines[0] is read, and it also rules out effects split over two lines.
      ASSERT_EQ(effect_lines.size(), 1u) << r.id;
      // Compares addresses, not contents: the collected pointer must be that of the dialogue's
      // last element, so an equal line placed elsewhere would not pass.
      EXPECT_EQ(effect_lines[0], &d.back()) << r.id << ": the effect line is the last entry";
      // The order of the effects counts too. In joao_ap_chamado the two follow actions come before
      // event:talk:tiago, the event that completes the stage.
      EXPECT_EQ(effect_lines[0]->fx, r.fx) << r.id;
    }
    // Besides the questions, only the two free choice lines offer choices.
    const std::set<std::string> with_choices = {"pedro_chamado", "pastor_pedido", "tentacoes", "sermao"};
    // Looks at the spoken lines and the effect line alike, so a choice added to any other dialogue
    // fails until its id joins the set above.
    if (!with_choices.count(r.id)) {
      for (const DialogueLine& l : d) EXPECT_TRUE(l.choices.empty()) << r.id;
    }
  }
  EXPECT_EQ(ids.size(), 61u);
  // Equal key lists catch three things at once: a dialogue without a row, a row without a
  // dialogue, and a row out of place. A new dialogue therefore needs its row at the same position
  // as in the content.
  EXPECT_EQ(content().dialogues.keys(), ids) << "the dialogues are written in scene order";
}

// The two choice lines without a right answer: Simão's catch and the shepherd's request.
TEST(GalileiaContent, FreeChoicesCarryTheirEffectsAndReplies) {
  // Index 1 counts spoken lines only. The reference stays usable after the temporary vector is
  // gone, because it refers to the line in the dialogue and not to the vector's element.
  const DialogueLine& catch_line = *spoken(dialogue("pedro_chamado"))[1];
  EXPECT_EQ(catch_line.s, "Jesus");
  ASSERT_EQ(catch_line.choices.size(), 2u);
  // Having choices does not by itself make a line a question, so the test above does not count
  // this one.
  EXPECT_FALSE(catch_line.is_question());
  // This virtue point comes on top of the quest rewards and is not part of the totals checked for
  // them.
  EXPECT_EQ(catch_line.choices[0].fx, Strings{"virtue:fe:1"});
  Strings reply;
  for (const DialogueLine& l : catch_line.choices[0].reply) reply.push_back(l.s);
  EXPECT_EQ(reply, (Strings{"Simão", "Narrador", "Simão"}));
  EXPECT_TRUE(catch_line.choices[1].fx.empty());
  ASSERT_EQ(catch_line.choices[1].reply.size(), 1u);
  EXPECT_EQ(catch_line.choices[1].reply[0].s, "Simão");

  const DialogueLine& ask = *spoken(dialogue("pastor_pedido"))[1];
  EXPECT_EQ(ask.s, "Jesus");
  ASSERT_EQ(ask.choices.size(), 2u);
  EXPECT_FALSE(ask.is_question());
  EXPECT_EQ(ask.choices[0].fx, Strings{"virtue:compaixao:1"});
  EXPECT_EQ(ask.choices[1].fx, Strings{"virtue:sabedoria:1"});
  EXPECT_TRUE(ask.choices[0].reply.empty());
  EXPECT_TRUE(ask.choices[1].reply.empty());
}

// Follows every rule to the dialogues it can give, then adds those requested by other means;
// together they must cover the whole content, so that no dialogue is left without a way to be
// played.
TEST(GalileiaContent, RulesNameExistingDialoguesAndNeverTheEmptyResult) {
  const Strings ids = {"maria", "joao", "pedro", "andre", "tiago", "joao_ap", "servente", "mestre_sala",
                       "noivo", "menino", "pastor", "aldeao_nazare", "aldeao_cana", "aldeao_cafarnaum",
                       "multidao_monte", "multidao_betsaida", "gadara", "soldado"};
  EXPECT_EQ(content().rules.keys(), ids);
  std::set<std::string> reached;
  for (const auto& [npc, rules] : content().rules) {
    ASSERT_FALSE(rules.empty()) << npc;
    // Rules are tried from the first to the last and the first that holds wins. An unconditional
    // last rule gives the character something to say at any stage.
    EXPECT_EQ(rules.back().condition, "always") << npc;
    for (const DialogueRule& r : rules) {
      ASSERT_FALSE(r.result.empty()) << npc;
      // A result may name several dialogues separated by a bar, and each of them has to exist.
      for (const std::string& d : split(r.result, '|')) {
        EXPECT_TRUE(content().dialogues.contains(d)) << npc << " names " << d;
        reached.insert(d);
      }
    }
  }
  // The rest are requested by an interactable, the director or a stage start.
  for (const char* d : {"bancada", "voz_ceu", "tentacoes", "bencao_talhas", "sermao", "bencao_paes",
                        "tempestade_panico", "calmaria"}) {
    // These must not be reachable by a rule as well. If a character began to offer one of them,
    // its name would have to leave this list.
    EXPECT_FALSE(reached.count(d)) << d;
    reached.insert(d);
  }
  // Rules and list together give 61 distinct ids, 8 of them from the list, so the rules must
  // account for the other 53.
  EXPECT_EQ(reached.size(), content().dialogues.size()) << "every dialogue is reached";
  // André's default is Simão's line: he has none of his own for that case.
  EXPECT_EQ((*content().rules.find("andre")).back().result, "pedro_padrao");
}

// The two tips whose keys touch mode renames use exactly its keyboard phrases; the
// first controls tip has no touch form at all.
TEST(GalileiaContent, TipsUseTheTouchPhrases) {
  // Counts how many different phrases occur in a text, not how often. Each phrase found is
  // replaced in the working copy before the next is tried, so a shorter phrase that lies inside an
  // earlier one is not counted again.
  auto phrases_in = [](const std::string& text) {
    std::string rest = text;
    int n = 0;
    for (const auto& [from, to] : Game::touch_phrases())
      if (rest.find(from) != std::string::npos) {
        ++n;
        // Replaces every occurrence. The search restarts from the beginning each time, so the loop
        // ends only if the replacement does not itself contain the phrase.
        std::string::size_type at;
        while ((at = rest.find(from)) != std::string::npos) rest.replace(at, from.size(), to);
      }
    return n;
  };
  // Takes the last spoken line, passing over an effect line that may close the dialogue. It needs
  // at least one spoken line, and returns the text by value.
  auto last_line = [](const char* id) { return *spoken(dialogue(id)).back()->t; };
  EXPECT_EQ(phrases_in(last_line("maria_inicio")), 0);
  EXPECT_EQ(phrases_in(last_line("maria_despedida")), 2);
  EXPECT_NE(last_line("maria_despedida").find("pressione J para abrir o Diário e M para ver o mapa"), std::string::npos);
  EXPECT_EQ(phrases_in(last_line("tempestade_panico")), 1);
  // No other line, reply or task text changes in touch mode.
  int others = 0;
  // A std::function rather than auto, because the lambda has to call itself for the replies.
  std::function<void(const std::vector<DialogueLine>&)> walk = [&](const std::vector<DialogueLine>& ls) {
    for (const DialogueLine& l : ls) {
      // The text is read only on spoken lines; an effect line need not have one.
      if (!l.is_effect_line()) others += phrases_in(*l.t);
      for (const DialogueChoice& c : l.choices) walk(c.reply);
    }
  };
  for (const auto& [id, d] : content().dialogues) walk(d);
  for (const auto& [id, q] : content().quests)
    for (const QuestStage& s : q.stages) others += phrases_in(s.tasks[0].text);
  // The walk passes the two tips again, which give 2 + 1 = 3. The total can stay at 3 only if all
  // other lines, replies and tasks add nothing.
  EXPECT_EQ(others, 3);
}

// The chapter played on Game by the events its places, director and dialogue box emit:
// each character offers the dialogue of its stage, and the chapter ends with every
// teaching, the virtue totals, the water-walking flag and the end card.
class GalileiaPlay : public lum_test::ContentPlay {
 protected:
  void SetUp() override { open("galileia"); }

  // Checks which dialogue the character offers now, then plays it with the talk event. A failed
  // assertion leaves only this helper, so the chapter test runs on and later failures may merely
  // follow from the first.
  void talk(const std::string& npc, const std::string& want) {
    const std::string d = game->dialogue_for(npc);
    ASSERT_EQ(d, want) << npc;
    play(d, "talk:" + npc);
  }
  // An interaction point of the places: its condition holds now; used, it applies its
  // effects, then plays its dialogue or emits its event at once.
  void use(const std::string& point, const std::string& cond, const std::string& d = {},
           const std::string& event = {}, const Strings& fx = {}) {
    // The condition is repeated by the caller as text, so the test shows that it holds at this
    // point of the story, not that the places use the same one.
    ASSERT_TRUE(game->check(cond)) << point << ": " << cond;
    // The effects come before the event, since the event may move the quest on. For a jar, its
    // flag is set and the bucket taken away before fill:talha is counted.
    game->apply_effects(fx);
    // Without an event of its own a point emits interact: and its name, as bancada does; the jars
    // share fill:talha instead, so that six different points feed one counter.
    const std::string ev = event.empty() ? "interact:" + point : event;
    if (d.empty()) game->emit_event(ev);
    else play(d, ev);
  }
  // Whether a character's first holding rule offers a dialogue with that text.
  bool offered_line_with(const std::string& text) {
    // Looks at all characters at once, and in each only at the rule that would answer now; a text
    // behind a later rule does not count as offered. With several dialogues in the result, one
    // match is enough.
    for (const auto& [npc, rules] : game->dialogue_rules()) {
      auto row = std::find_if(rules.begin(), rules.end(), [&](const DialogueRule& r) { return game->check(r.condition); });
      if (row == rules.end()) continue;
      for (const std::string& id : split(row->result, '|'))
        if (const Dialogue* d = game->dialogues().find(id))
          for (const DialogueLine& l : *d)
            if (l.t && l.t->find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(GalileiaPlay, TheWholeChapter) {
  EXPECT_EQ(game->tracked, "nazare");
  EXPECT_EQ(game->dialogue_for("andre"), "pedro_padrao");
  talk("maria", "maria_inicio");
  talk("maria", "maria_trabalho");
  // The second talk changed nothing: stage 1 waits for interact:bancada, so talking to maria again
  // only repeats her reminder.
  expect_stage("nazare", 1);
  use("bancada", "stage:nazare:1", "bancada");
  talk("maria", "maria_despedida");
  EXPECT_TRUE(game->is_done("nazare"));
  // Finishing nazare opens two quests, and the main one becomes the tracked quest while ovelha is
  // merely active.
  EXPECT_EQ(game->tracked, "batismo");
  EXPECT_TRUE(game->is_active("ovelha"));
  EXPECT_EQ(game->dialogue_for("maria"), "maria_padrao");

  // Played before the hero has arrived: the stage waits for reach:jordao, so this talk does not
  // advance the quest and joao_batismo is still to come.
  talk("joao", "joao_antes");
  game->emit_event("reach:jordao");
  talk("joao", "joao_batismo");
  talk("joao", "joao_entre");
  game->emit_event("reach:agua_batismo");
  // Stage 3 waits for dialog:voz_ceu and not for another talk, which is why playing that dialogue
  // below, with no event passed, completes the baptism.
  expect_stage("batismo", 3);
  EXPECT_TRUE(offered_line_with("está batizando"));
  play("voz_ceu");  // requested by the director
  EXPECT_TRUE(game->is_done("batismo"));
  EXPECT_FALSE(offered_line_with("está batizando")) << "John's baptizing is no news after the baptism";
  EXPECT_EQ(game->dialogue_for("joao"), "joao_padrao");

  game->emit_event("reach:deserto");
  expect_stage("deserto", 1);
  // The stage only names its dialogue here; the test has to play it itself.
  EXPECT_EQ(game->current_stage("deserto")->start_dialogue, "tentacoes");
  play("tentacoes");

  game->emit_event("reach:cafarnaum");
  EXPECT_EQ(game->dialogue_for("tiago"), "tiago_padrao");
  talk("pedro", "pedro_chamado");
  // Talking to João instead of Tiago completes the calling just the same.
  talk("joao_ap", "joao_ap_chamado");
  // The last stage waits for talk:tiago, which a talk with joao_ap does not emit by itself. It is
  // the event:talk:tiago at the end of joao_ap_chamado that completes it.
  EXPECT_TRUE(game->is_done("chamado"));
  Strings follows;
  for (const std::string& a : actions)
    if (a.starts_with("follow:")) follows.push_back(a);
  // Each disciple is told to follow once, in the order of the calls: two by the talk with pedro
  // and two by the one with joao_ap.
  EXPECT_EQ(follows, (Strings{"follow:pedro", "follow:andre", "follow:tiago", "follow:joao_ap"}));
  EXPECT_EQ(game->dialogue_for("andre"), "andre_seguidor");
  EXPECT_EQ(game->dialogue_for("tiago"), "tiago_seguidor");
  EXPECT_EQ(game->dialogue_for("joao_ap"), "joao_ap_seguidor");
  EXPECT_EQ(game->dialogue_for("pedro"), "pedro_seguidor");
  // Simão names the open task of the tracked quest.
  EXPECT_NE(game->fill_dialogue_text(*dialogue("pedro_seguidor")[0].t).find(
                game->quest_def("cana")->stages[0].tasks[0].text),
            std::string::npos);

  // The side quest beside the main line.
  talk("pastor", "pastor_pedido");
  // The shepherd's stage is past, so he only repeats his wait until interact:ovelha is emitted.
  talk("pastor", "pastor_espera");
  use("ovelha", "stage:ovelha:1");
  EXPECT_EQ(game->dialogue_for("pastor"), "pastor_padrao") << "the sheep does not follow yet";
  // Set by hand in place of the director. The quest stage alone is not enough for the shepherd's
  // joy, as the check before this line shows.
  game->set_flag("ovelha_seguindo");  // the director, on taking the sheep
  talk("pastor", "pastor_alegria");
  EXPECT_TRUE(game->is_done("ovelha"));
  EXPECT_EQ(game->dialogue_for("pastor"), "pastor_depois");
  // Playing the side quest to its end leaves the main quest tracked.
  EXPECT_EQ(game->tracked, "cana");

  EXPECT_EQ(game->dialogue_for("maria"), "maria_cana_espera");
  game->emit_event("reach:cana");
  talk("servente", "servente_padrao");
  talk("maria", "maria_cana");
  // The same waiting line serves before the arrival and again while the jars are being filled.
  EXPECT_EQ(game->dialogue_for("maria"), "maria_cana_espera");
  talk("servente", "servente_talhas");
  // Six rounds of drawing and filling. Each fill sets the jar's own flag and clears
  // carregando_agua, so no jar can be filled twice and every jar needs a new trip to the well.
  for (int n = 1; n <= 6; ++n) {
    const std::string jar = "talha_" + std::to_string(n);
    EXPECT_FALSE(game->check("stage:cana:2 & flag:carregando_agua & !flag:" + jar)) << "no bucket yet";
    use("poco_cana", "stage:cana:2 & !flag:carregando_agua", {}, "draw:agua", {"flag:carregando_agua"});
    EXPECT_FALSE(game->check("stage:cana:2 & !flag:carregando_agua")) << "one bucket at a time";
    use(jar, "stage:cana:2 & flag:carregando_agua & !flag:" + jar, {}, "fill:talha",
        {"flag:" + jar, "unflag:carregando_agua"});
    // The task counts to 6: after the first five fills the stage must still be 2, and the sixth
    // moves it to 3, checked after the loop.
    if (n < 6) expect_stage("cana", 2);
  }
  expect_stage("cana", 3);
  use("talhas", "stage:cana:3", "bencao_talhas");
  talk("mestre_sala", "mestre_vinho");
  EXPECT_TRUE(game->is_done("cana"));
  EXPECT_EQ(game->dialogue_for("maria"), "maria_depois");
  EXPECT_EQ(game->dialogue_for("mestre_sala"), "mestre_depois");

  game->emit_event("reach:monte");
  // The stage waits for dialog:sermao, so what closes it is the sermon being played, not the
  // interact:pedra_sermao event of the stone.
  use("pedra_sermao", "stage:sermao:1", "sermao");
  EXPECT_TRUE(game->is_done("sermao"));

  game->emit_event("reach:betsaida");
  talk("andre", "andre_paes");
  EXPECT_EQ(game->dialogue_for("andre"), "andre_paes_espera");
  talk("menino", "menino_paes");
  use("cesto", "stage:paes:3", "bencao_paes");
  for (int n = 1; n <= 5; ++n) {
    const std::string g = "grupo_" + std::to_string(n);
    use(g, "stage:paes:4 & !flag:" + g, {}, "feed:grupo", {"flag:" + g});
    // Both directions in one check: false after groups 1 to 4, true after the fifth, when the
    // task's count of 5 is reached.
    EXPECT_EQ(game->check("stage_ge:paes:5"), n == 5) << n;
  }
  EXPECT_EQ(game->dialogue_for("andre"), "andre_cestos");
  talk("andre", "andre_cestos");
  EXPECT_TRUE(game->is_done("paes"));
  // Actions are recorded as name, colon, argument, so one without an argument ends in a bare
  // colon. As the effect line closes the dialogue, its action is the latest recorded.
  EXPECT_EQ(actions.back(), "spawn_baskets:");

  game->emit_event("reach:cais");
  talk("pedro", "pedro_travessia");
  EXPECT_EQ(actions.back(), "start_boat:");
  // Stage 2 waits for this event from the crossing; the panic dialogue that follows does not move
  // the quest, and stage 3 still holds when the storm is calmed.
  game->emit_event("boat_storm");
  expect_stage("tempestade", 3);
  play("tempestade_panico");  // requested by the director
  use("acalmar", "stage:tempestade:3", "calmaria");
  expect_stage("tempestade", 4);
  game->emit_event("boat_arrived");
  EXPECT_TRUE(game->is_done("tempestade"));

  for (const std::string& q : game->quest_order()) EXPECT_TRUE(game->is_done(q)) << q;
  EXPECT_EQ(game->teachings.size(), 14u);
  // Exactly the sums of the quest rewards, 8, 7 and 4. A point from one of the free choices, such
  // as virtue:fe:1, would raise them and fail here.
  EXPECT_EQ(game->virtue("fe"), 8);
  EXPECT_EQ(game->virtue("compaixao"), 7);
  EXPECT_EQ(game->virtue("sabedoria"), 4);
  EXPECT_TRUE(game->has_flag("andar_sobre_aguas"));
  // The end must come once and also be the very last action, so nothing may be triggered after it.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "chapter_end:"), 1);
  EXPECT_EQ(actions.back(), "chapter_end:");
}

}  // namespace
