// The life layer's shop, bag, build and action panels: what they list, what their buttons do,
// and how they open and close, headless (the toolkit runs without GL).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "life_fixture.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "ui/touch_controls.h"
#include "ui/vida_panels.h"
#include "ui/vida_ui.h"
#include "vida/vida_tables.h"

namespace lum_test {
namespace {

namespace vp = vida_panels;

// Stands in for the real placement: it notes each type the panels ask to place and does nothing
// else. is_placing stays false even after begin_place, so no test here sees a placement in
// progress; begun alone tells whether a card press got through.
struct FakePlacement : VidaPlacement {
  std::vector<std::string> begun;
  void begin_place(const std::string& type) override { begun.push_back(type); }
  bool is_placing() const override { return false; }
  void place_rotate() override {}
  bool place_confirm() override { return false; }
  void place_cancel() override {}
};

// Gives each test a fresh VidaUI in a scene, wired to the fake placement. A new game starts with
// 10 coins, and the sums in the tests build on that.
class PanelTest : public LifeSceneTest {
 protected:
  void SetUp() override {
    LifeSceneTest::SetUp();
    content(PhaseContent{});
    vui = scene->add<VidaUI>();
    vui->vida = &place;
    // open_build and open_bag are the player's own requests and are refused while playing is
    // false, so without this line the tests that open them would find no panel.
    game->playing = true;
  }
  // Goes through add_item one entry at a time, so the bag keeps the order given here; the sell and
  // donation lists are compared in that order.
  void bag(const std::vector<std::pair<const char*, int64_t>>& items) {
    for (const auto& [id, n] : items) game->add_item(id, n);
  }
  // The result refers into the vector passed in. A caller that passes a temporary must copy what
  // it needs in the same statement. A missing title records a failure and gives the first tab, so
  // the test runs on instead of crashing; the vector must not be empty.
  const vp::ShopTab& tab(const std::vector<vp::ShopTab>& tabs, const std::string& title) {
    for (const vp::ShopTab& t : tabs)
      if (t.title == title) return t;
    ADD_FAILURE() << "no tab " << title;
    return tabs.front();
  }
  std::vector<std::string> titles(const vp::ShopTab& t) {
    std::vector<std::string> out;
    for (const vp::Row& r : t.rows) out.push_back(r.title);
    return out;
  }
  // Takes the path of a real click, through the toolkit and the input, where vui->press calls a
  // button by name directly. False means that the toolkit clicked nothing; otherwise three frames
  // pass so that the effects have landed before the caller looks.
  bool click(const std::string& name) {
    if (!toolkit->click_control(name, *input)) return false;
    frames(3);
    return true;
  }

  VidaUI* vui = nullptr;
  FakePlacement place;
};

// ---------------------------------------------------------------- shop

TEST_F(PanelTest, TheShopsTabsAndAToolIsBoughtOnlyOnce) {
  game->add_coins(90);  // 100
  auto tabs = vp::shop_tabs(*game);
  std::vector<std::string> names;
  for (const vp::ShopTab& t : tabs) names.push_back(t.title);
  EXPECT_EQ(names, (std::vector<std::string>{"Sementes", "Ferramentas", "Materiais", "Vender", "Doar aos pobres"}));
  EXPECT_EQ(titles(tab(tabs, "Ferramentas")),
            (std::vector<std::string>{"Enxada", "Cântaro de água", "Machado", "Rede de pesca", "Rede de caça"}));
  // A reference into tabs, which is a snapshot: the purchase below does not alter it, so the list
  // has to be built again to see the new state.
  const vp::Row& hoe = tab(tabs, "Ferramentas").rows[0];
  EXPECT_EQ(hoe.desc, "Para arar o canteiro antes de plantar.");
  EXPECT_EQ(hoe.count, "Você tem: 0");
  EXPECT_EQ(hoe.buttons[0].label, "Comprar (8)");
  EXPECT_TRUE(hoe.buttons[0].enabled);

  EXPECT_TRUE(vp::buy(*game, "enxada"));
  EXPECT_EQ(toasts.back(), "info: Comprou: Enxada");
  // Held by value because the vector that shop_tabs returns is gone at the end of this statement.
  const vp::Row held = tab(vp::shop_tabs(*game), "Ferramentas").rows[0];
  EXPECT_EQ(held.buttons[0].label, "Já tem");
  EXPECT_FALSE(held.buttons[0].enabled);
  EXPECT_EQ(held.count, "Você tem: 1");
  // The toast count is the only way to show silence: toasts.back() would still read the message of
  // the first purchase.
  const std::size_t told = toasts.size();
  EXPECT_FALSE(vp::buy(*game, "enxada"));  // a second hoe: refused without a word
  EXPECT_EQ(toasts.size(), told);
  EXPECT_EQ(game->item_count("enxada"), 1);
  // 100 less 8 for one hoe; the refused second purchase took nothing.
  EXPECT_EQ(game->coins(), 92);
  // Seeds and materials again and again.
  for (const char* id : {"semente_trigo", "semente_trigo", "tijolo", "tijolo"}) EXPECT_TRUE(vp::buy(*game, id));
  EXPECT_EQ(game->item_count("semente_trigo"), 2);
  EXPECT_EQ(game->item_count("tijolo"), 2);
  // Two seeds at 4 and two bricks at 4 take 8 each, which leaves 76.
  EXPECT_EQ(game->coins(), 92 - 8 - 8);
  // Being an item is not enough to be bought: wheat and bread can be sold or given away, yet buy
  // turns them down just as it does an id that is no item at all.
  for (const char* id : {"trigo", "pao", "nada"}) EXPECT_FALSE(vp::buy(*game, id));  // not for sale
  EXPECT_FALSE(game->has_item("trigo"));
}

TEST_F(PanelTest, TooFewCoinsDisableTheButtonAndBuyStillRefuses) {
  ASSERT_TRUE(game->spend(7));  // 3 coins
  const vp::ShopTab seeds = tab(vp::shop_tabs(*game), "Sementes");
  EXPECT_FALSE(seeds.rows[0].buttons[0].enabled);  // 4
  // buy checks the purse itself and does not rely on the disabled button, so a direct call with 3
  // coins against a price of 4 changes neither coins nor bag, and here the refusal is told.
  EXPECT_FALSE(vp::buy(*game, "semente_trigo"));
  EXPECT_EQ(toasts.back(), "info: Moedas insuficientes. Responda perguntas para ganhar mais!");
  EXPECT_EQ(game->coins(), 3);
  EXPECT_FALSE(game->has_item("semente_trigo"));
  // The boundary case: 4 coins against a price of 4 must pass, which a strict comparison would
  // refuse, and the purse may fall to exactly 0.
  game->add_coins(1);  // exactly the price
  EXPECT_TRUE(tab(vp::shop_tabs(*game), "Sementes").rows[0].buttons[0].enabled);
  EXPECT_TRUE(vp::buy(*game, "semente_trigo"));
  EXPECT_EQ(game->coins(), 0);
}

TEST_F(PanelTest, TheSellListLeavesOutSeedsToolsBricksClothAndUnknownItems) {
  // Ten items go in and five come out. An id that the tables do not know may sit in the bag, but
  // the list skips it, as it does those without a selling price.
  bag({{"semente_trigo", 1}, {"enxada", 1}, {"trigo", 3}, {"tijolo", 2}, {"madeira", 4}, {"tecido", 1},
       {"coisa_estranha", 2}, {"pedra", 1}, {"palha", 2}, {"pao", 1}});
  vp::ShopTab sell = tab(vp::shop_tabs(*game), "Vender");
  EXPECT_EQ(titles(sell), (std::vector<std::string>{"Trigo", "Madeira", "Pedra", "Palha", "Pão"}));  // the bag's order
  EXPECT_TRUE(sell.empty.empty());
  const vp::Row& wheat = sell.rows[0];
  EXPECT_TRUE(wheat.desc.empty());
  ASSERT_EQ(wheat.buttons.size(), 2u);
  EXPECT_EQ(wheat.buttons[0].label, "Vender 1 (+2)");
  // The label carries the total for the whole stack: 3 wheat at 2 coins each.
  EXPECT_EQ(wheat.buttons[1].label, "Vender tudo (+6)");

  const int64_t coins = game->coins();
  vp::sell(*game, "trigo", 3);
  EXPECT_EQ(game->coins(), coins + 6);
  // Selling the last one erases the entry; it does not stay behind with a count of zero, which
  // would leave an empty row in any list that walks the bag.
  EXPECT_FALSE(game->vida.inv.contains("trigo"));
  EXPECT_EQ(toasts.back(), "info: Vendeu 3 trigos: +6 moedas");
  vp::sell(*game, "madeira", 10);  // lowered to the four held
  // Ten were asked for but four are held, so 4 coins join the 6 from the wheat. Without the limit
  // the player would be paid for wood that was never there.
  EXPECT_EQ(game->coins(), coins + 10);
  EXPECT_EQ(game->item_count("madeira"), 0);
  const std::size_t told = toasts.size();
  // Both calls must do nothing at all: the wheat went in the first sale, and bricks have no
  // selling price although two are held. Coins, bag and toasts are each compared with what they
  // were before.
  for (const char* id : {"trigo", "tijolo"}) vp::sell(*game, id, 1);  // none held / no price
  EXPECT_EQ(game->coins(), coins + 10);
  EXPECT_EQ(game->item_count("tijolo"), 2);
  EXPECT_EQ(toasts.size(), told);

  game->vida.inv = {};
  // Assigning to sell replaces its rows, so the reference wheat taken above must not be read from
  // here on.
  sell = tab(vp::shop_tabs(*game), "Vender");
  EXPECT_TRUE(sell.rows.empty());
  EXPECT_EQ(sell.empty, "Você ainda não tem nada para vender. Colha, pesque, cace ou asse pães!");
}

TEST_F(PanelTest, DonationsListFoodOnlyAndBreadCountsDouble) {
  vp::ShopTab give = tab(vp::shop_tabs(*game), "Doar aos pobres");
  // The intro joins a text from the tables with a fixed sentence, so editing the table's text does
  // not break this check.
  EXPECT_EQ(give.intro, vida_tables().donate_text +
                            "\nDoar alimentos aos pobres aumenta a sua Compaixão (o pão vale em dobro).");
  EXPECT_EQ(give.empty, "Você não tem alimentos agora.");
  // Wood and the hoe are put between the foods to show that they are filtered out while the foods
  // keep the bag's order.
  bag({{"madeira", 1}, {"pao", 1}, {"enxada", 1}, {"peixe_assado", 1}, {"trigo", 1}});
  give = tab(vp::shop_tabs(*game), "Doar aos pobres");
  EXPECT_EQ(titles(give), (std::vector<std::string>{"Pão", "Peixe assado", "Trigo"}));
  EXPECT_EQ(give.rows[0].buttons[0].label, "Doar 1");
  EXPECT_TRUE(give.empty.empty());

  struct Case {
    const char* id;
    int compassion;
    const char* name;
  };
  for (const Case& c : {Case{"pao", 2, "pão"}, Case{"peixe_assado", 1, "peixe assado"}, Case{"trigo", 1, "trigo"}}) {
    SCOPED_TRACE(c.id);
    // Read afresh for each case because the virtue keeps adding up: bread gives 2, then the fish
    // and the wheat 1 each. One of each is held, so a single donation must also empty its entry.
    const int before = game->virtue("compaixao");
    vp::donate(*game, c.id);
    EXPECT_EQ(game->virtue("compaixao"), before + c.compassion);
    EXPECT_FALSE(game->has_item(c.id));
    EXPECT_EQ(toasts.back(), std::string("virtue: Você doou ") + c.name +
                                 " a quem tem fome. Deus ama quem dá com alegria! (2 Coríntios 9:7)");
  }
  const int before = game->virtue("compaixao");
  // With no bread left the call must not raise the virtue, or it could be pressed up without
  // giving anything.
  vp::donate(*game, "pao");  // none left
  EXPECT_EQ(game->virtue("compaixao"), before);
}

// ---------------------------------------------------------------- bag

QuizBank small_bank() {
  QuizBank b;
  auto q = [](int64_t id, const char* cat) { return QuizQuestion{id, "?", {"a", "b", "c", "d"}, 0, cat, 1}; };
  // Five questions: three on the Bible, one each on saints and liturgy, and none for the other
  // categories. These totals are the "de 5" and the bar lengths in the bag tests.
  b.questions = {q(1, "Bíblia"), q(2, "Bíblia"), q(3, "Bíblia"), q(4, "Santos"), q(5, "Liturgia")};
  return b;
}

TEST_F(PanelTest, AnEmptyBagAndAFreshQuizRecord) {
  const vp::BagView v = vp::bag_view(*game, small_bank());
  EXPECT_EQ(v.coins, "10 moedas");
  EXPECT_TRUE(v.groups.empty());
  EXPECT_EQ(v.empty, "A mochila está vazia. Responda às perguntas dos visitantes para ganhar moedas e compre na loja!");
  EXPECT_EQ(v.builds, "Construções nesta fase: 0");
  EXPECT_EQ(v.level, "Nível de sabedoria: 1 (perguntas fáceis)");
  EXPECT_EQ(v.stats, "Acertos: 0   •   Respondidas: 0   •   Perguntas diferentes acertadas: 0 de 5");
  EXPECT_EQ(v.missing, "Faltam 12 acertos para o próximo nível.");
  // One bar for each category, in the table's order, even before a single answer and even where
  // the bank holds no question for it.
  ASSERT_EQ(v.cats.size(), VD::CATEGORIES.size());
  EXPECT_EQ(v.cats[0].name, "Bíblia");
  EXPECT_EQ(v.guide.size(), 7u);
}

// Counts of one take the singular; the guide names the phase's own quiz-giver and says
// "orar" for F, as the HUD does.
TEST_F(PanelTest, CountsOfOneAndTheGuideInEachPhase) {
  // 10 coins less 9 leave one, and 11 right answers are one short of the 12 that level 2 asks for,
  // so both texts land on the singular.
  game->spend(9);
  game->quiz_stats.correct = 11;
  const vp::BagView one = vp::bag_view(*game, small_bank());
  EXPECT_EQ(one.coins, "1 moeda");
  EXPECT_EQ(one.missing, "Falta 1 acerto para o próximo nível.");
  struct Row {
    const char* phase;
    const char* giver;
  };
  // A phase without people of its own falls back to Galilee's, so the last two rows expect the
  // same name.
  for (const Row& r : {Row{"eden", "Anjo da Guarda, que fica sempre perto da loja"},
                       Row{"galileia", "Ancião da Sinagoga, que fica sempre perto da loja"},
                       Row{"desconhecida", "Ancião da Sinagoga, que fica sempre perto da loja"}}) {
    game->phase = r.phase;
    const vp::BagView v = vp::bag_view(*game, small_bank());
    ASSERT_EQ(v.guide.size(), 7u);
    EXPECT_NE(v.guide[0].text.find(r.giver), std::string::npos) << r.phase << ": " << v.guide[0].text;
    // The giver's name is put into a template; a leftover placeholder would mean that the text was
    // shown unfilled.
    EXPECT_EQ(v.guide[0].text.find("%s"), std::string::npos);
    EXPECT_NE(v.guide[2].text.find("Segure F para orar: enquanto você ora"), std::string::npos) << v.guide[2].text;
    EXPECT_EQ(v.guide[3].text.find("d'água onde a água"), std::string::npos) << v.guide[3].text;
  }
}

TEST_F(PanelTest, TheBagGroupsItemsByKindAndTheWisdomTabFollowsTheCounters) {
  // Added in mixed order, with the axe before the hoe and one unknown item. The view must sort by
  // kind, list the tools in the table's order, and give the unknown item no group, hence four
  // groups.
  bag({{"trigo", 3}, {"machado", 1}, {"semente_trigo", 2}, {"madeira", 5}, {"enxada", 1}, {"coisa_estranha", 1}});
  game->vida.builds = {BuildRecord{}, BuildRecord{}};
  // Only builds of a known type are counted, so two records show as 1.
  game->vida.builds[0].type = "canteiro";
  game->vida.builds[1].type = "torre_desconhecida";  // kept in the save, never placed
  game->quiz_stats.correct = 20;
  game->quiz_stats.answered = 25;
  // The id 99 is in no question of the bank. The summary counts the ids as they are and says 4,
  // while the bars look up each question's category and so count only 1, 3 and 4.
  game->quiz_stats.seen = {1, 3, 4, 99};
  const vp::BagView v = vp::bag_view(*game, small_bank());
  ASSERT_EQ(v.groups.size(), 4u);
  EXPECT_EQ(v.groups[0].heading, "Sementes e mudas");
  EXPECT_EQ(v.groups[0].line, "   Sementes de trigo: 2");
  EXPECT_EQ(v.groups[1].heading, "Ferramentas");
  EXPECT_EQ(v.groups[1].line, "   Enxada   •   Machado");  // the table's order, names alone
  EXPECT_EQ(v.groups[2].line, "   Madeira: 5");
  EXPECT_EQ(v.groups[3].line, "   Trigo: 3");
  EXPECT_TRUE(v.empty.empty());
  EXPECT_EQ(v.builds, "Construções nesta fase: 1");
  EXPECT_EQ(v.level, "Nível de sabedoria: 2 (fáceis e médias)");
  EXPECT_EQ(v.stats, "Acertos: 20   •   Respondidas: 25   •   Perguntas diferentes acertadas: 4 de 5");
  // The distance is measured to the next threshold, not the last one: level 3 begins at 40, and 40
  // less 20 is 20.
  EXPECT_EQ(v.missing, "Faltam 20 acertos para o próximo nível.");
  struct Bar {
    const char* name;
    int value, max;
    const char* count;
  };
  // Questions 1 and 3 fill two of three for the Bible; question 5 was not seen, so liturgy stays
  // at 0. A category without questions gets a maximum of 1, so that the bar never has an empty
  // range, while its label still says "0 / 0".
  for (const Bar& b : {Bar{"Bíblia", 2, 3, "2 / 3"}, Bar{"Santos", 1, 1, "1 / 1"}, Bar{"Liturgia", 0, 1, "0 / 1"},
                       Bar{"Sacramentos", 0, 1, "0 / 0"}}) {
    SCOPED_TRACE(b.name);
    const vp::CatBar* got = nullptr;
    for (const vp::CatBar& c : v.cats)
      if (c.name == b.name) got = &c;
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value, b.value);
    EXPECT_EQ(got->max, b.max);
    EXPECT_EQ(got->count, b.count);
  }
  // Exactly on the threshold counts as reached. There is no further level, so the missing line is
  // empty rather than "0".
  game->quiz_stats.correct = 40;
  const vp::BagView top = vp::bag_view(*game, small_bank());
  EXPECT_EQ(top.level, "Nível de sabedoria: 3 (fáceis, médias e desafios)");
  EXPECT_TRUE(top.missing.empty());
}

TEST_F(PanelTest, TheGuideSpeaksOfTouchInTouchMode) {
  // Joins all sections, so the checks hold wherever in the guide a phrase stands, and the absence
  // of "aperte E" is proved for the whole text.
  auto all = [](const vp::BagView& v) {
    std::string s;
    for (const vp::GuideSection& g : v.guide) s += g.text;
    return s;
  };
  const std::string keys = all(vp::bag_view(*game, small_bank()));
  EXPECT_NE(keys.find("aperte E"), std::string::npos);
  EXPECT_NE(keys.find("Segure F"), std::string::npos);
  // The mode is read each time the view is built, so the second call changes its wording with no
  // other step.
  game->touch_mode = true;
  const std::string touch = all(vp::bag_view(*game, small_bank()));
  EXPECT_EQ(touch.find("aperte E"), std::string::npos);
  EXPECT_NE(touch.find("Segure o botão Orar"), std::string::npos);
  EXPECT_NE(touch.find("Canteiro (botão Construir)"), std::string::npos);
}

// ---------------------------------------------------------------- build panel

TEST_F(PanelTest, BuildCardsShowTheCostAgainstTheBag) {
  bag({{"madeira", 2}});
  const std::vector<vp::Card> cards = vp::build_cards(*game);
  ASSERT_EQ(cards.size(), VD::BUILD_ORDER.size());
  // Pins the card order to the table, which the fixed indexes 0 and 2 below depend on.
  for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].type, VD::BUILD_ORDER[i]);
  EXPECT_EQ(cards[0].name, "Canteiro (horta)");
  EXPECT_EQ(cards[0].needs, "Precisa: 2 madeiras (tem 2)");
  EXPECT_TRUE(cards[0].affordable);
  EXPECT_EQ(cards[0].button.label, "Escolher lugar");
  EXPECT_EQ(cards[0].button.name, "Obra: canteiro");
  EXPECT_EQ(cards[2].needs, "Precisa: 2 madeiras (tem 2), 3 pedras (tem 0)");
  // One material short is enough: the wood suffices with 2 of 2, but no stones are held. The
  // button stays, with a label that leads to the explanation.
  EXPECT_FALSE(cards[2].affordable);
  EXPECT_EQ(cards[2].button.label, "Ver o que falta");
}

TEST_F(PanelTest, TheShortfallNamesOnlyWhatIsMissingWithWhereItComesFrom) {
  struct Case {
    const char* type;
    std::vector<std::pair<const char*, int64_t>> held;  // a list would die with the case's braces
    std::vector<std::string> lines;
  };
  // The house lacks 5 bricks with 3 held, so it needs 8; its wood is complete and gets no line.
  // One missing wood takes "Falta", more take "Faltam". The tent has all it needs and gives an
  // empty list.
  const std::vector<Case> cases = {
      {"casa", {{"tijolo", 3}, {"madeira", 4}},
       {"Faltam 5 tijolos de barro: compre na loja.",
        "Faltam 4 palhas: vem da colheita do trigo e da cevada, ou compre na loja."}},
      {"canteiro", {{"madeira", 1}},
       {"Falta 1 madeira: corte lenha nas árvores secas (precisa de machado), recolha madeira nas missões ou "
        "compre na loja."}},
      {"poco", {{"madeira", 5}},
       {"Faltam 8 pedras: junte nos montes de pedras, recolha nas missões ou compre na loja."}},
      {"tenda", {{"madeira", 3}, {"tecido", 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // bag only adds, so items left from the case before would shrink the next shortfall.
    game->vida.inv = {};
    bag(c.held);
    EXPECT_EQ(vp::shortfall(*game, c.type), c.lines);
  }
}

TEST_F(PanelTest, ACardLackingMaterialsExplainsAndComesBackAndOneWithThemStartsPlacing) {
  vui->open_build();
  ASSERT_EQ(vui->shown(), VidaUI::BUILD);
  ASSERT_TRUE(vui->press("Obra: canteiro"));
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  EXPECT_EQ(vui->actions_title, "Canteiro (horta)");
  EXPECT_NE(vui->actions_text.find("Faltam 2 madeiras: "), std::string::npos);
  ASSERT_EQ(vui->actions_options.size(), 2u);
  EXPECT_EQ(vui->actions_options[0].label, "Voltar para Construir");
  EXPECT_EQ(vui->actions_options[1].label, "Fechar");
  EXPECT_TRUE(place.begun.empty());
  ASSERT_TRUE(vui->press(VidaUI::action_name(0)));
  EXPECT_EQ(vui->shown(), VidaUI::BUILD);  // at once
  // The actions panel gives way to the build panel without the menu state dropping between them,
  // so the game does not resume for a moment.
  EXPECT_TRUE(game->menu_open);
  EXPECT_EQ(vui->build_cards[0].button.label, "Ver o que falta");

  // No panel is opened again here: the change of the bag alone must rebuild the cards and their
  // labels.
  game->add_item("madeira", 2);  // the open panel follows the bag
  EXPECT_EQ(vui->build_cards[0].button.label, "Escolher lugar");
  ASSERT_TRUE(vui->press("Obra: canteiro"));
  // Placing needs the view free, so the panel is closed once begin_place has been called with the
  // card's type.
  EXPECT_FALSE(vui->any_open());
  EXPECT_EQ(place.begun, (std::vector<std::string>{"canteiro"}));
  EXPECT_EQ(game->item_count("madeira"), 2);  // placement pays, not the panel
}

// ---------------------------------------------------------------- panels together

TEST_F(PanelTest, AtMostOnePanelIsOpenAndTheMenuStateOutlivesTheLastOne) {
  vui->open_shop("Mercado de Caná");
  EXPECT_EQ(vui->shop_title, "Mercado de Caná");
  EXPECT_TRUE(game->menu_open);
  vui->open_bag();
  EXPECT_EQ(vui->shown(), VidaUI::BAG);
  vui->open_actions("Fogueira", "O que fazer?", {{"Assar peixe", nullptr, false}, {"Fechar", nullptr}});
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  // press reports false for a disabled option and leaves the panel open, so it acts as a real
  // click would.
  EXPECT_FALSE(vui->press(VidaUI::action_name(0)));  // disabled
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  press("pause");  // closes, calling no option
  EXPECT_FALSE(vui->any_open());
  EXPECT_TRUE(game->menu_open);
  // menu_open lingers for a short while after the last panel closes; twelve frames are enough for
  // it to clear, and later steps wait the same way before they open the next panel.
  frames(12);
  EXPECT_FALSE(game->menu_open);

  vui->open_build();
  press("bag");  // the bag key over the build panel: nothing
  EXPECT_EQ(vui->shown(), VidaUI::BUILD);
  // A panel's own key closes it, where another panel's key was ignored just above.
  press("build");
  EXPECT_FALSE(vui->any_open());
  frames(12);
  press("bag");
  EXPECT_EQ(vui->shown(), VidaUI::BAG);
  press("bag");
  EXPECT_FALSE(vui->any_open());
  frames(12);

  game->in_dialogue = true;  // the player's own request is refused in a dialogue
  vui->open_bag();
  vui->open_build();
  EXPECT_FALSE(vui->any_open());
  game->in_dialogue = false;
  game->playing = false;
  vui->open_build();
  EXPECT_FALSE(vui->any_open());
  // playing is still false here, the same state in which open_build was just refused.
  vui->open_shop("Loja");  // the merchant's shop opens whenever asked
  EXPECT_EQ(vui->shown(), VidaUI::SHOP);
}

TEST_F(PanelTest, AnOpenShopFollowsEveryChangeOfTheBag) {
  vui->open_shop("Loja");
  EXPECT_EQ(tab(vui->shop_tabs, "Vender").rows.size(), 0u);
  game->add_item("peixe", 2);
  ASSERT_EQ(tab(vui->shop_tabs, "Vender").rows.size(), 1u);
  // Two fish at 4 coins each, which takes the purse from 10 to 18.
  EXPECT_EQ(tab(vui->shop_tabs, "Vender").rows[0].buttons[1].label, "Vender tudo (+8)");
  ASSERT_TRUE(vui->press("Vender tudo: peixe"));
  EXPECT_EQ(game->coins(), 18);
  EXPECT_TRUE(tab(vui->shop_tabs, "Vender").rows.empty());
  // The list was rebuilt when the last fish went, so the name no longer finds a button; that is a
  // different refusal from the disabled axe button below.
  EXPECT_FALSE(vui->press("Vender 1: peixe"));  // gone with the last fish
  EXPECT_TRUE(vui->press("Comprar: machado"));
  EXPECT_FALSE(vui->press("Comprar: machado"));  // "Já tem"
  // The axe took 10 of the 18 coins, and the second press took nothing.
  EXPECT_EQ(game->coins(), 8);
}

TEST_F(PanelTest, TheNamedButtonsAreClickedThroughTheToolkit) {
  game->add_coins(40);
  vui->open_shop("Loja");
  frames(2);
  ASSERT_TRUE(click("Ferramentas"));
  // Tabs are numbered from 0, so the tools are 1, after the seeds.
  EXPECT_EQ(vui->shop_tab, 1);
  ASSERT_TRUE(click("Comprar: rede_pesca"));
  EXPECT_TRUE(game->has_item("rede_pesca"));
  ASSERT_TRUE(click("Fechar"));
  EXPECT_FALSE(vui->any_open());
  frames(12);

  vui->open_build();
  frames(2);
  ASSERT_TRUE(click("Obra: canteiro"));
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  ASSERT_TRUE(click(VidaUI::action_name(0)));
  EXPECT_EQ(vui->shown(), VidaUI::BUILD);
  frames(2);
  // The button keeps its name while its action changes with the bag: the same click that opened
  // the explanation now starts placing.
  game->add_item("madeira", 2);
  frames(2);
  ASSERT_TRUE(click("Obra: canteiro"));
  EXPECT_EQ(place.begun, (std::vector<std::string>{"canteiro"}));
}

// Builds the touch layout for a given screen, hands its circles to buttons_row_place and checks
// which arrangement comes back. Without touch the list is empty and nothing pushes the row away
// from the centre.
TEST(VidaRow, TheBagAndBuildButtonsKeepClearOfTheTouchControls) {
  struct Case {
    vec2 screen;
    bool touch;
    const char* form;  // "centred", "row" or "stack"
  };
  for (const Case& c : {Case{{1280, 720}, false, "centred"}, Case{{1280, 720}, true, "centred"},
                        Case{{960, 540}, true, "stack"}, Case{{800, 600}, true, "stack"}, Case{{640, 480}, false, "centred"}}) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << (c.touch ? " touch" : ""));
    std::vector<VidaUI::Disc> discs;
    if (c.touch) {
      const touch::Layout l = touch::layout(c.screen, 1.0f, {});
      for (std::size_t i = 0; i < touch::buttons().size(); ++i)
        if (!touch::buttons()[i].menu) discs.push_back({l.centre[i], l.radius[i] * 1.1f});
      discs.push_back({l.stick_rest, touch::STICK_RADIUS});
    }
    const VidaUI::RowPlace p = VidaUI::buttons_row_place(c.screen, discs);
    // The arrangement is told from the positions alone. A bag button above the build button is a
    // stack; at 1280 x 720 the centred place is (410, 638), and any other spot on one line is a
    // row.
    const std::string form = p.bag.pos.y < p.build.pos.y ? "stack"
                             : p.bag.pos == vec2((c.screen.x - 460) * 0.5f, c.screen.y - 82) ? "centred"
                                                                                            : "row";
    EXPECT_EQ(form, c.form);
    for (const Rect& r : {p.bag, p.build}) {
      EXPECT_EQ(r.size, vec2(223, 58));
      EXPECT_GE(r.pos.x, 0.0f);
      EXPECT_LE(r.end().x, c.screen.x);
      EXPECT_LE(r.end().y, c.screen.y);
      // Clamping the disc's centre to the rectangle gives the nearest point of the button. A
      // centre 60 left of the edge, level with the button, is 60 away and passes only with a
      // radius below 60. A centre inside the button gives 0 and fails.
      for (const VidaUI::Disc& d : discs) EXPECT_GT(glm::length(d.c - glm::clamp(d.c, r.pos, r.end())), d.r);
    }
    // Two rectangles overlap only when they do so on both axes; strict comparisons let the buttons
    // share an edge.
    EXPECT_FALSE(p.bag.pos.x < p.build.end().x && p.build.pos.x < p.bag.end().x && p.bag.pos.y < p.build.end().y &&
                 p.build.pos.y < p.bag.end().y);
  }
}

}  // namespace
}  // namespace lum_test
