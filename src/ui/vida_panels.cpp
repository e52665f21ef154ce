/*
 * Turns the game's state into plain models of tabs, rows, cards and bag text, and carries out the
 * shop's trades on that state. A model is a snapshot: its counts, prices and enabled flags are
 * those of the moment it was built, so it must be built again after the bag or the purse changes.
 * Its buttons carry just an action and an id; VidaUI leads them back to the trades here, which
 * test the state again instead of relying on the button. A purchase or a sale takes its payment
 * first and gives it back when the other half is refused.
 */
#include "ui/vida_panels.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "data/vida_data.h"
#include "game/game.h"
#include "vida/quiz.h"
#include "vida/vida_tables.h"
#include "vida/vida_words.h"

namespace lum::vida_panels {

namespace {

// The result is cut at 639 bytes. The arguments pass through C varargs, so a std::string needs
// c_str() and a 64-bit count needs ll() to match %lld.
std::string fmt(const char* f, auto... args) {
  char buf[640];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

// int64_t is long on some platforms and long long on others; the cast makes %lld right on both.
long long ll(int64_t v) { return static_cast<long long>(v); }

std::string have_text(const Game& g, std::string_view id) { return fmt("Você tem: %lld", ll(g.item_count(id))); }

// An id without a definition stands for its own name, so a message still has something to show.
std::string item_name(std::string_view id) {
  const VD::ItemDef* d = VD::item(id);
  return d ? std::string(d->name) : std::string(id);
}

// The guide's sections; their key hints become touch hints through fill_text.
struct Section {
  const char* heading;
  const char* text;
};
// The %s in a text is no printf directive: bag_view replaces the first one by hand, so a second
// one in the same text would be shown as it stands.
constexpr Section GUIDE[] = {
    {"1. Ganhe moedas respondendo",
     "De vez em quando chegam visitantes com um sinal de \"?\" sobre a cabeça: aperte E perto deles para "
     "responder às suas perguntas sobre a Bíblia e a fé. %s, que fica sempre perto da loja, também faz uma "
     "rodada de três perguntas. Cada resposta certa vale moedas, e acertar todas dá um bônus."},
    {"2. Compre na loja",
     "Vá até a loja para comprar sementes, ferramentas e materiais. Cada ferramenta se compra uma vez só e dura "
     "para sempre; sementes e materiais você compra quantas vezes quiser."},
    {"3. Plante e colha",
     "Construa um Canteiro (C), are a terra com a enxada, plante as sementes e regue com o cântaro. As plantas "
     "crescem com o passar das horas, mais depressa quando regadas. Segure F para orar: enquanto você ora, o "
     "tempo passa mais rápido. Colha quando estiverem maduras."},
    {"4. Pesque e apanhe codornas",
     "Com a rede de pesca, vá até a margem onde a água faz ondinhas e lance a rede, como Pedro e André. "
     "Com a rede de caça, apanhe as codornas que ciscam no campo. Asse peixes e codornas numa fogueira."},
    {"5. Junte madeira, pedra e palha",
     "Com o machado, corte lenha das árvores secas; junte pedras nos montes de pedras. Depois de um tempo eles "
     "voltam a dar mais. A palha vem da colheita do trigo e da cevada."},
    {"6. Para que serve cada obra",
     "Canteiro: horta para plantar. Cerca: protege a horta. Fogueira: assa peixes e codornas e ilumina a noite. "
     "Forno: faz pão com 3 grãos de trigo ou cevada. Poço: deixa regados os canteiros por perto. Tenda e casa: "
     "descanse até o amanhecer. Altar: reze e agradeça a Deus (+1 Fé por dia)."},
    {"7. Venda e doe",
     "Na loja você vende o que colheu, pescou e caçou, e também madeira, pedra e palha. Na aba \"Doar aos "
     "pobres\" você dá alimentos a quem tem fome e ganha Compaixão; o pão vale em dobro."},
};

}  // namespace

// The last line also answers for ids that have no branch of their own. Each result is a clause
// without a full stop, because shortfall puts it after a colon and ends the sentence itself.
std::string where(std::string_view material) {
  if (material == "madeira")
    return "corte lenha nas árvores secas (precisa de machado), recolha madeira nas missões ou compre na loja";
  if (material == "pedra") return "junte nos montes de pedras, recolha nas missões ou compre na loja";
  if (material == "palha") return "vem da colheita do trigo e da cevada, ou compre na loja";
  return "compre na loja";
}

// ---------------------------------------------------------------- shop

std::string coins_text(const Game& g) { return counted(g.coins(), "moeda", "moedas"); }

// The sale and donation tabs are added even when they have no rows, so the number of tabs does not
// depend on the bag and an index kept by the caller still means the same tab after a rebuild.
std::vector<ShopTab> shop_tabs(const Game& g) {
  std::vector<ShopTab> tabs;
  for (const VD::ShopTab& st : VD::SHOP_TABS) {
    ShopTab t;
    t.title = std::string(st.title);
    for (std::string_view id : st.items) {
      const VD::ItemDef* d = VD::item(id);
      // An id listed in a tab without a definition has no name or price to show and is left out.
      if (!d) continue;
      Row r{std::string(d->name), std::string(d->desc), have_text(g, id), {}};
      Button b;
      b.name = "Comprar: " + std::string(id);
      b.min_w = 170.0f;
      b.id = std::string(id);
      // A tool is bought once. When it is held the button keeps its name but is disabled and stays
      // at Act::None, so pressing it does nothing.
      if (d->kind == "ferramenta" && g.has_item(id)) {
        b.label = "Já tem";
        b.enabled = false;
      } else {
        b.label = fmt("Comprar (%d)", d->buy);
        b.enabled = g.coins() >= d->buy;
        b.act = Act::Buy;
      }
      r.buttons.push_back(std::move(b));
      t.rows.push_back(std::move(r));
    }
    tabs.push_back(std::move(t));
  }

  ShopTab sell{"Vender", {}, {}, {}};
  for (const auto& [id, n] : g.vida.inv) {
    const VD::ItemDef* d = VD::item(id);
    // A sale price of zero or less keeps an item out of this tab, and sell applies the same test.
    // An entry whose count has fallen to zero gets no row.
    if (!d || d->sell <= 0 || n <= 0) continue;
    Row r{std::string(d->name), {}, have_text(g, id), {}};
    r.buttons.push_back({"Vender 1: " + id, fmt("Vender 1 (+%d)", d->sell), 160.0f, true, Act::Sell1, id});
    // The price is widened to 64 bits before it is multiplied by the count. With a price of 5 and
    // 12 held, the label reads "Vender tudo (+60)".
    r.buttons.push_back({"Vender tudo: " + id, fmt("Vender tudo (+%lld)", ll(int64_t(d->sell) * n)), 190.0f, true,
                         Act::SellAll, id});
    sell.rows.push_back(std::move(r));
  }
  if (sell.rows.empty()) sell.empty = "Você ainda não tem nada para vender. Colha, pesque, cace ou asse pães!";
  tabs.push_back(std::move(sell));

  ShopTab give{"Doar aos pobres", {}, {}, {}};
  give.intro = vida_tables().donate_text +
               "\nDoar alimentos aos pobres aumenta a sua Compaixão (o pão vale em dobro).";
  for (const auto& [id, n] : g.vida.inv) {
    const VD::ItemDef* d = VD::item(id);
    // Chosen by kind and not by price, so food with no sale price can still be given away.
    if (!d || d->kind != "alimento" || n <= 0) continue;
    Row r{std::string(d->name), {}, have_text(g, id), {}};
    r.buttons.push_back({"Doar: " + id, "Doar 1", 140.0f, true, Act::Donate, id});
    give.rows.push_back(std::move(r));
  }
  if (give.rows.empty()) give.empty = "Você não tem alimentos agora.";
  tabs.push_back(std::move(give));
  return tabs;
}

bool buy(Game& g, std::string_view id) {
  // Only what the shop's tabs offer is for sale (food has no price).
  const bool offered = std::any_of(VD::SHOP_TABS.begin(), VD::SHOP_TABS.end(), [id](const VD::ShopTab& t) {
    return std::find(t.items.begin(), t.items.end(), id) != t.items.end();
  });
  const VD::ItemDef* d = VD::item(id);
  if (!d || !offered) return false;
  // The same rule that disables the button in shop_tabs, repeated because this function can be
  // called without a button.
  if (d->kind == "ferramenta" && g.has_item(id)) return false;
  // Nothing is given back on this path: it counts on spend taking no coins when it returns false.
  if (!g.spend(d->buy)) {
    g.notify.emit("Moedas insuficientes. Responda perguntas para ganhar mais!", "info");
    return false;
  }
  // A bag already at its limit takes no more: the coins go back.
  if (!g.add_item(std::string(id), 1)) {
    g.add_coins(d->buy);
    return false;
  }
  g.notify.emit("Comprou: " + std::string(d->name), "info");
  return true;
}

void sell(Game& g, std::string_view id, int64_t n) {
  const VD::ItemDef* d = VD::item(id);
  if (!d || d->sell <= 0) return;
  // A request above the stock sells what is there: n = 5 with 3 held becomes 3, and a price of 4
  // then pays 12. With none held, or with a negative n, the next line returns without a message.
  n = std::min(n, g.item_count(id));
  if (n <= 0 || !g.take_item(std::string(id), n)) return;
  const int64_t coins = int64_t(d->sell) * n;
  // A purse at its limit takes no more: the items go back.
  if (!g.add_coins(coins)) {
    g.add_item(std::string(id), n);
    return;
  }
  g.notify.emit("Vendeu " + item_counted(n, id) + ": +" + counted(coins, "moeda", "moedas"), "info");
}

void donate(Game& g, std::string_view id) {
  // Taking the item is the test for holding it, so without one there is neither virtue nor
  // message. That the item is food is decided in shop_tabs, which offers this action for the kind
  // "alimento".
  if (!g.take_item(std::string(id), 1)) return;
  g.add_virtue("compaixao", id == "pao" ? 2 : 1);
  g.notify.emit("Você doou " + Quiz::lower(item_name(id)) + " a quem tem fome. Deus ama quem dá com alegria! (2 Coríntios 9:7)",
          "virtue");
}

// ---------------------------------------------------------------- bag

BagView bag_view(const Game& g, const QuizBank& bank) {
  BagView v;
  v.coins = coins_text(g);
  for (const KindName& k : KIND_NAMES) {
    std::string entries;
    for (const VD::ItemDef& d : VD::ITEMS) {
      if (d.kind != k.kind) continue;
      const int64_t n = g.item_count(d.id);
      if (n <= 0) continue;
      // A tool is held once, so its name is enough; the other kinds show their count as "name: 3".
      const std::string e = d.kind == "ferramenta" ? std::string(d.name) : fmt("%s: %lld", std::string(d.name).c_str(), ll(n));
      entries += (entries.empty() ? "" : "   •   ") + e;
    }
    // A kind with nothing held makes no group, which is why an empty list of groups can stand for
    // an empty bag below.
    if (!entries.empty()) v.groups.push_back({std::string(k.heading), "   " + entries});
  }
  if (v.groups.empty())
    v.empty = "A mochila está vazia. Responda às perguntas dos visitantes para ganhar moedas e compre na loja!";
  int placed = 0;
  // Records whose type has no structure definition are not counted.
  for (const BuildRecord& r : g.vida.builds)
    if (VD::structure(r.type)) ++placed;
  v.builds = fmt("Construções nesta fase: %d", placed);

  const QuizStats& qs = g.quiz_stats;
  const int lvl = g.quiz_level();
  const char* range = lvl >= 3 ? "fáceis, médias e desafios" : lvl == 2 ? "fáceis e médias" : "perguntas fáceis";
  v.level = fmt("Nível de sabedoria: %d (%s)", lvl, range);
  v.stats = fmt("Acertos: %lld   •   Respondidas: %lld   •   Perguntas diferentes acertadas: %d de %d", ll(qs.correct),
                ll(qs.answered), int(qs.seen.size()), int(bank.total_questions()));
  if (lvl < 3) {
    const int64_t next = lvl == 2 ? VD::LEVEL_3_AT : VD::LEVEL_2_AT;
    // The levels are reached by right answers. If the next one began at 30 and 26 were right, 4
    // would be left; the maximum keeps the number from going below zero.
    const int64_t left = std::max<int64_t>(0, next - qs.correct);
    v.missing = std::string(faltar(left)) + " " + counted(left, "acerto", "acertos") + " para o próximo nível.";
  }
  // The seen ids are looked up once for each question of a category, so they are put in a set
  // instead of being scanned from the start each time.
  const std::set<int64_t> seen(qs.seen.begin(), qs.seen.end());
  const auto counts = bank.count_by_cat();
  for (std::string_view cat : VD::CATEGORIES) {
    CatBar b;
    b.name = std::string(cat);
    int total = 0;
    for (const auto& [c, n] : counts)
      if (c == cat) total = n;
    for (const QuizQuestion& q : bank.questions)
      if (q.cat == cat && seen.count(q.id)) ++b.value;
    // The maximum is at least 1 so that the bar's share can be divided by it; the text beside it
    // still reads "0 / 0" for a category without questions.
    b.max = total > 0 ? total : 1;
    b.count = fmt("%d / %d", b.value, total);
    v.cats.push_back(std::move(b));
  }
  // The first section names the phase's own quiz-giver (the guardian angel in Eden).
  const PhasePeople* people = vida_tables().people_for(g.phase);
  const std::string giver = people && !people->fixed.name.empty() ? people->fixed.name : "O sábio";
  for (const Section& s : GUIDE) {
    std::string text = s.text;
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, giver);
    v.guide.push_back({s.heading, g.fill_text(text)});
  }
  return v;
}

// ---------------------------------------------------------------- build panel

std::map<std::string, int64_t> cost_of(std::string_view type) {
  // An id listed twice in a cost is summed into one entry. An unknown type gives an empty map, the
  // same as a structure that costs nothing, so callers look the structure up first.
  std::map<std::string, int64_t> m;
  if (const VD::StructureDef* s = VD::structure(type))
    for (const VD::ItemCount& c : s->cost) m[std::string(c.id)] += c.count;
  return m;
}

std::vector<Card> build_cards(const Game& g) {
  std::vector<Card> cards;
  for (std::string_view type : VD::BUILD_ORDER) {
    const VD::StructureDef* s = VD::structure(type);
    if (!s) continue;
    Card c;
    c.type = std::string(type);
    c.name = std::string(s->name);
    c.desc = std::string(s->desc);
    c.affordable = g.can_afford(cost_of(type));
    std::string needs;
    for (const VD::ItemCount& m : s->cost)
      needs += (needs.empty() ? "" : ", ") + item_counted(m.count, m.id) + fmt(" (tem %lld)", ll(g.item_count(m.id)));
    c.needs = "Precisa: " + needs;
    // The button stays enabled when the cost can't be paid: VidaUI::choose_build then lists what
    // is missing instead of starting a placement. Only the label and the colour of the needs tell
    // the two cases apart.
    c.button = {"Obra: " + c.type, c.affordable ? "Escolher lugar" : "Ver o que falta", 220.0f, true, Act::Build, c.type};
    cards.push_back(std::move(c));
  }
  return cards;
}

std::vector<std::string> shortfall(const Game& g, std::string_view type) {
  std::vector<std::string> lines;
  const VD::StructureDef* s = VD::structure(type);
  if (!s) return lines;
  for (const VD::ItemCount& m : s->cost) {
    // A cost of 6 with 2 held lacks 4 and makes a line; with 6 or more held the result is zero or
    // negative and makes none. An empty list therefore means either that the bag holds everything
    // or that the type is unknown.
    const int64_t lack = m.count - g.item_count(m.id);
    if (lack > 0)
      lines.push_back(std::string(faltar(lack)) + " " + item_counted(lack, m.id) + ": " + where(m.id) + ".");
  }
  return lines;
}

}  // namespace lum::vida_panels
