// The life-layer run. Every step drives the life layer as a player would (its operations and the
// interface's buttons) and records one truth value; the table is printed at the end, the quiz
// counters and the phase's save are put back, and a failure makes the exit status 1.

#include "main/automation/vida_runs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "actors/player.h"
#include "data/vida_data.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/input/input.h"
#include "engine/io/json.h"
#include "engine/render/render_server.h"
#include "engine/ui/ui.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "ui/vida_ui.h"
#include "vida/quiz.h"
#include "vida/vida_build.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_npc.h"
#include "vida/vida_spot.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace fs = std::filesystem;
namespace VD = VidaData;

// ---------------------------------------------------------------- backup

fs::path vida_backup_path(const fs::path& data_dir) { return data_dir / "vidatest_backup.json"; }
// The phase's save is copied as raw bytes beside the JSON record, so it can be put back exactly
// without being understood.
fs::path vida_backup_save_path(const fs::path& data_dir) { return data_dir / "vidatest_backup_save.bin"; }

namespace {

// The keys must match the ones the reader below asks for; a renamed key would make every new
// backup unreadable.
Json quiz_json(const QuizStats& q) {
  Json j = Json::object();
  j["acertos"] = q.correct;
  j["respondidas"] = q.answered;
  j["acertadas"] = q.seen;
  Json cats = Json::object();
  for (const auto& [k, v] : q.cats) cats[k] = v;
  j["por_tema"] = std::move(cats);
  return j;
}

// All or nothing: one absent key or one value of the wrong type rejects the whole record, so
// counters are never restored in part.
std::optional<QuizStats> quiz_from(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  // Integers only: a number such as 3.0 written with a fraction is refused instead of rounded.
  auto whole = [&](const char* k) { return j.contains(k) && j[k].is_number_integer(); };
  if (!whole("acertos") || !whole("respondidas") || !j.contains("acertadas") || !j["acertadas"].is_array() ||
      !j.contains("por_tema") || !j["por_tema"].is_object())
    return std::nullopt;
  QuizStats q;
  q.correct = j["acertos"].get<int64_t>();
  q.answered = j["respondidas"].get<int64_t>();
  for (const Json& v : j["acertadas"]) {
    if (!v.is_number_integer()) return std::nullopt;
    q.seen.push_back(v.get<int64_t>());
  }
  for (const auto& [k, v] : j["por_tema"].items()) {
    if (!v.is_number_integer()) return std::nullopt;
    q.cats[k] = v.get<int64_t>();
  }
  return q;
}

}  // namespace

// The copy of the save is written first and the JSON record last. The record is what marks a
// backup as present, so a run stopped between the two leaves no record pointing to a copy that
// isn't there.
bool write_vida_backup(const fs::path& data_dir, const VidaBackup& b) {
  if (b.save && !write_file_atomic(vida_backup_save_path(data_dir), *b.save)) return false;
  Json j = Json::object();
  j["fase"] = b.phase;
  j["quiz"] = quiz_json(b.quiz);
  // Tells a phase that had no save from one whose copy has been lost: the first is restored by
  // deleting, the second must be refused.
  j["tinha_save"] = b.save.has_value();
  return save_json(vida_backup_path(data_dir), j);
}

// An empty result covers both no backup and a damaged one; a caller that must tell them apart
// checks whether the record file exists.
std::optional<VidaBackup> read_vida_backup(const fs::path& data_dir) {
  const std::optional<Json> j = load_json(vida_backup_path(data_dir));
  if (!j || !j->is_object() || !j->contains("fase") || !(*j)["fase"].is_string() || !j->contains("tinha_save") ||
      !(*j)["tinha_save"].is_boolean() || !j->contains("quiz"))
    return std::nullopt;
  const std::optional<QuizStats> q = quiz_from((*j)["quiz"]);
  if (!q) return std::nullopt;
  VidaBackup b;
  b.phase = (*j)["fase"].get<std::string>();
  b.quiz = *q;
  if ((*j)["tinha_save"].get<bool>()) {
    b.save = read_file(vida_backup_save_path(data_dir));
    // The record promises a copy, so failing to read it makes the whole backup unusable.
    if (!b.save) return std::nullopt;
  }
  return b;
}

// Puts the counters back in memory and on disk, then the save. Both are tried even if the first
// fails, and the backup files are deleted only when both worked, so a failed restore can be tried
// again.
bool restore_vida_backup(Game& game, const fs::path& data_dir, const VidaBackup& b) {
  game.quiz_stats = b.quiz;
  bool ok = game.save_settings();
  // The path comes from the backup's phase, not the current one, because an interrupted run may
  // have been in another phase.
  const fs::path save = game.save_path(b.phase);
  std::error_code ec;
  // The write stands before the flag in the expression, so it still happens when saving the
  // settings has failed.
  if (b.save) ok = write_file_atomic(save, *b.save) && ok;
  else if (fs::remove(save, ec); ec) ok = false;
  // With no save to put back, the one the run made is deleted. A file that was never there is not
  // an error for remove, so that case passes too.
  if (!ok) return false;
  // The record first: without it the save's copy is only a leftover.
  fs::remove(vida_backup_path(data_dir), ec);
  if (ec) return false;
  // A failure here is ignored: with the record gone, nothing reads this copy until a new backup
  // overwrites it.
  fs::remove(vida_backup_save_path(data_dir), ec);
  return true;
}

// ---------------------------------------------------------------- checks and summary

void VidaChecks::set(const std::string& name, bool ok) {
  // A name recorded twice keeps its first place in the table and takes the newer result, so a
  // later pass can replace an earlier failure.
  for (auto& e : entries_)
    if (e.first == name) {
      e.second = ok;
      return;
    }
  entries_.emplace_back(name, ok);
}

// Counts names, not calls: a check set to false and later to true adds nothing.
int VidaChecks::failures() const {
  return int(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e.second; }));
}

std::vector<std::string> VidaChecks::lines() const {
  std::vector<std::string> out;
  for (const auto& [name, ok] : entries_) out.push_back((ok ? "  ok  " : "FALHA ") + name);
  return out;
}

// The bag is printed in its own order: two wood and one stone give {madeira: 2, pedra: 1}, and an
// empty bag gives {}.
std::string vida_summary(const std::string& phase, int failures, long long coins, const OrderedMap<int64_t>& bag) {
  std::string items = "{";
  bool first = true;
  for (const auto& [id, n] : bag.entries()) {
    items += (first ? "" : ", ") + id + ": " + std::to_string(n);
    first = false;
  }
  items += "}";
  return "VIDATEST fase=" + phase + " " + (failures == 0 ? std::string("OK") : strf("%d FALHA(S)", failures)) +
         strf("  moedas=%lld", coins) + " itens=" + items;
}

// ---------------------------------------------------------------- the run

Task<void> vida_shot(Main& m, std::string file) {
  const std::string dir = m._args.get("vidatest");
  // Without a folder on the command line the pictures are skipped, along with their twenty frames,
  // while the checks run as usual.
  if (dir.empty()) co_return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The folder itself is tested, not the result of creating it, so one that already existed is
  // accepted and a plain file of that name is not.
  if (!fs::is_directory(dir, ec)) {
    m._report.error("VIDATEST: não foi possível criar a pasta " + dir + " para " + file + ".png");
    co_return;
  }
  // Gives a panel just opened, or a hero just moved, time to be drawn before the frame is saved.
  co_await m._frames(20);
  const std::string path = (fs::path(dir) / (file + ".png")).string();
  if (!render_server().save_frame_png(path)) {
    m._report.error("VIDATEST: não foi possível gravar " + path);
    co_return;
  }
  m._report.line("SHOT " + file);
}

namespace {

// State shared by the steps of one run. The steps build on each other: coins, tools, materials and
// structures gained in one are used by later ones, so moving a step changes what the following
// checks should find.
struct VidaRun {
  Main& m;
  Game& g;
  VidaNoCampo* vida = nullptr;
  VidaUI* vui = nullptr;
  fs::path data_dir;
  VidaChecks checks;

  void check(const std::string& name, bool ok) { checks.set(name, ok); }

  // Puts the hero on the terrain at a point, ignoring the height passed in when there is a world.
  // Yaw is given to the teleport and also set on the player.
  void stand(const vec3& ground, float yaw) {
    if (!m.player) return;
    const float y = m.world ? m.world->get_height(ground.x, ground.z) : ground.y;
    m.player->teleport(vec3(ground.x, y + 0.3f, ground.z), yaw);
    m.player->yaw = yaw;
  }

  // The first standing structure of a type.
  BuildEntry* built(const std::string& type) const {
    // Empty slots in the list are skipped. The pointer returned still belongs to the life layer
    // and must not be kept past a change to the list.
    for (const auto& e : vida->_built)
      if (e && e->type == type) return e.get();
    return nullptr;
  }

  // Clicks a named control of the last drawn frame, as the pointer would.
  static bool click(const std::string& name) {
    // Without an interface or an input hub the click counts as failed, like one on a control that
    // isn't on screen.
    Ui* ui = Ui::current();
    Input* in = Input::current();
    return ui && in && ui->click_control(name, *in);
  }

  // One structure built through the interface: its card's button, then the placement bar's
  // "Construir aqui", on up to 40 free spots round the hub.
  Task<bool> place(std::string type) {
    const auto at = std::find(VD::BUILD_ORDER.begin(), VD::BUILD_ORDER.end(), type);
    // Relies on the panel's cards standing in the same order as the build order. A type not in
    // that list gets the position one past its end.
    const std::size_t card = std::size_t(at - VD::BUILD_ORDER.begin());
    for (int i = 0; i < 40; ++i) {
      const std::optional<vec3> spot = vida->_find_spot(vida->hub, 8.0f, 50.0f, 3.0f);
      // A failed search uses up one of the 40 attempts but no frame.
      if (!spot) continue;
      // Each attempt turns the hero 0.7 radians further, so a view blocked in one direction is
      // followed by another: 0 on the first, 2.1 on the fourth.
      stand(*spot, float(i) * 0.7f);
      co_await m._frames(4);
      vui->open_build();
      co_await m._frames(1);
      if (card < vui->build_cards.size()) vui->press(vui->build_cards[card].button.name);
      co_await m._frames(2);
      // Another spot wouldn't help if the card's button doesn't start placing, so the step gives
      // up at once and says why.
      if (!vida->is_placing()) {
        m._report.error("VIDATEST: o botão Escolher lugar não iniciou a construção de " + type);
        co_return false;
      }
      // A spot refused by the placement check is not an error; it is cancelled below and the next
      // one is tried.
      if (vida->_place_ok) {
        const std::size_t before = vida->_built.size();
        // A pointer's click lands over a few frames (press, then release): wait for it.
        if (click("Construir aqui"))
          for (int k = 0; k < 8 && vida->is_placing() && vida->_built.size() == before; ++k) co_await m._frames(1);
        // Success is judged by a new entry in the built list, not by the click having been
        // accepted.
        if (vida->_built.size() > before) co_return true;
      }
      // Leaves placing mode before the next attempt, which opens the panel afresh and tests that
      // its button starts placing again.
      vida->place_cancel();
    }
    co_return false;
  }

  // Step 1: the counters and the save as they are, kept in the data folder before anything
  // changes. A backup left by a run that was stopped half-way is put back first.
  bool back_up() {
    std::error_code made;
    // The result is not looked at: if the folder can't be made, writing the backup fails further
    // down and the run stops there.
    fs::create_directories(data_dir, made);
    if (std::optional<VidaBackup> old = read_vida_backup(data_dir)) {
      std::fprintf(stderr, "VIDATEST: a backup left by an interrupted run is put back first\n");
      // The old backup has to go back before a new one is taken. Otherwise the interrupted run's
      // leftovers would be recorded as the originals and the real ones overwritten.
      if (!restore_vida_backup(g, data_dir, *old)) {
        m._report.error("VIDATEST: o backup de uma execução interrompida não pôde ser restaurado");
        return false;
      }
    } else if (fs::exists(vida_backup_path(data_dir))) {
      // A record that exists but can't be read may be the only trace of the original data, so the
      // run stops instead of writing over it.
      m._report.error("VIDATEST: " + vida_backup_path(data_dir).string() + " não pôde ser lido; nada foi mudado");
      return false;
    }
    VidaBackup b;
    b.phase = g.phase;
    b.quiz = g.quiz_stats;
    const fs::path save = g.save_path();
    std::error_code ec;
    // Having no save is a valid state: the field stays empty, and restoring then deletes the save
    // made by the run.
    if (fs::exists(save, ec)) {
      b.save = read_file(save);
      if (!b.save) {
        m._report.error("VIDATEST: " + save.string() + " não pôde ser lido; nada foi mudado");
        return false;
      }
    }
    if (!write_vida_backup(data_dir, b)) {
      m._report.error("VIDATEST: o backup não pôde ser gravado em " + data_dir.string() + "; nada foi mudado");
      return false;
    }
    backup = std::move(b);
    // A run stopped by the frame limit puts the data folder back as well.
    m._on_cut_short = [&main = m, &game = g, dir = data_dir, kept = backup] {
      // The folder and backup are captured as copies, so this works without the run object; the
      // scene and the game are held by reference and must still exist when it is called.
      if (!restore_vida_backup(game, dir, kept))
        main._report.error("VIDATEST: o que a execução mudou não pôde ser restaurado; o backup fica em " +
                           vida_backup_path(dir).string());
    };
    return true;
  }
  VidaBackup backup;

  Task<void> run() {
    vida = dynamic_cast<VidaNoCampo*>(m.vida);
    vui = dynamic_cast<VidaUI*>(m.vida_ui);
    // The backup lives in the same folder as the settings file.
    data_dir = g.settings_path().parent_path();
    if (!vida || !vui || !m.player || !m.loc || !m.director) {
      m._report.error("VIDATEST: a cena não tem a camada de vida");
      m._finish();
      co_return;
    }
    // Nothing of the game may be changed before this succeeds, because from here on the run
    // overwrites counters and save.
    if (!back_up()) {
      m._finish();
      co_return;
    }

    // 1. From zero answers: level 1.
    g.quiz_stats = QuizStats{};

    // 2. A new game with the life layer's scene, at ten in the morning.
    g.new_game();
    // Story state first, then the life layer, and only then does play begin, so the first frames
    // already show the new game.
    m.director->apply_state();
    vida->apply_state();
    m._begin_play();
    if (m.sky) m.sky->set_time(10.0);
    co_await m._frames(10);
    co_await m._close_popups();

    // 3. The purse and the bank.
    check(strf("moedas iniciais = %d", int(VD::START_COINS)), g.coins() == VD::START_COINS);
    // The bank's size goes into the check's name, so the table shows the number found as well as
    // the verdict.
    const int bank = int(quiz_bank().total_questions());
    check(strf("banco com %d perguntas", bank), bank >= 290);

    // 4. At the stall, facing it.
    {
      // The hero stands 2.6 m from the stall on the side of the spawn point. Only the horizontal
      // direction counts.
      vec3 to = m.loc->spawn_pos - vida->hub;
      to.y = 0.0f;
      const float len = std::hypot(to.x, to.z);
      // If the spawn point lies on the hub, the length is near zero and dividing by it would give
      // no direction, so positive Z is used.
      const vec3 dir = len > 1e-4f ? to / len : vec3(0.0f, 0.0f, 1.0f);
      const vec3 at = vida->hub + dir * 2.6f;
      vec3 standing = at;
      standing.y = (m.world ? m.world->get_height(at.x, at.z) : at.y) + 0.3f;
      stand(at, Main::_look_yaw(standing, vida->hub));
      co_await m._frames(10);
      // The scan is called directly, so the target read next belongs to where the hero stands now.
      m.player->_scan_interactables();
      Node3D* t = m.player->interact_target.get();
      // Merchant and fixed character both pass, since either may be the nearer one from this spot.
      check("loja/sábio ao alcance perto da tenda",
            t && (t == vida->merchant || t == static_cast<Node3D*>(vida->fixed_npc)));
      co_await vida_shot(m, "01_mercado");
    }

    // 5. A round of three, the first about Jesus.
    std::vector<std::string> cats(VD::CATEGORIES.begin(), VD::CATEGORIES.end());
    // The counters were cleared above, so the level passed here is expected to be 1 and the list
    // of seen questions is empty.
    std::vector<QuizItem> round = Quiz::pick_round(quiz_bank(), g.quiz_level(), g.quiz_stats.seen, cats,
                                                   VD::QUIZ_ROUND, {"Jesus"});
    {
      // Every pair is compared by id; a round of any size other than three fails before the
      // comparison starts.
      bool distinct = round.size() == 3;
      for (std::size_t i = 0; distinct && i < round.size(); ++i)
        for (std::size_t j = i + 1; j < round.size(); ++j)
          if (round[i].id == round[j].id) distinct = false;
      check("rodada com 3 perguntas diferentes", distinct);
      // An empty round starts as false, because the loop alone would pass it without looking at a
      // question.
      bool easy = !round.empty();
      for (const QuizItem& q : round)
        easy = easy && q.options.size() >= 3 && q.correct >= 0 && q.correct < int(q.options.size()) &&
               !q.options[std::size_t(q.correct)].empty() && q.lvl == 1;
      check("nível 1: fáceis com 3 opções", easy);
    }

    // 6-7. Through the panel: right, right at the second try, wrong twice.
    int got = -1;
    // The callback writes the number of right answers into a local that lives as long as this
    // coroutine. It stays -1 if the round never ends, which fails the check below.
    vui->open_quiz("Teste", "Olá! Vamos ver o que você sabe?", round, [&got](int n) { got = n; });
    vui->_quiz_next();
    co_await vida_shot(m, "02_quiz");
    // Gives nothing unless a question is on screen and the index is in range, so a panel in an
    // unexpected state leads to failed checks and not to a read past the list.
    auto item = [this]() -> const QuizItem* {
      return vui->q_stage == "question" && vui->q_index < int(vui->q_items.size())
                 ? &vui->q_items[std::size_t(vui->q_index)]
                 : nullptr;
    };
    if (const QuizItem* q = item()) vui->answer(q->correct);
    co_await vida_shot(m, "03_quiz_acerto");
    vui->_quiz_next();
    if (const QuizItem* q = item()) {
      // Both numbers are copied before answering, so the second answer doesn't depend on the
      // question still being current.
      const int n = int(q->options.size()), right = q->correct;
      // The option after the right one, wrapping round: with three options and the right one at 2,
      // this picks 0, which is always wrong.
      vui->answer((right + 1) % n);
      vui->answer(right);
    }
    vui->_quiz_next();
    if (const QuizItem* q = item()) {
      std::vector<int> wrong;
      for (int i = 0; i < int(q->options.size()); ++i)
        if (i != q->correct) wrong.push_back(i);
      // Two different wrong answers use up both tries. The question then counts as answered but
      // pays nothing.
      for (std::size_t i = 0; i < 2 && i < wrong.size(); ++i) vui->answer(wrong[i]);
    }
    co_await vida_shot(m, "04_quiz_erro");
    vui->_quiz_next();
    // One call more than after the other questions, because the check below expects the whole
    // panel to be closed by now.
    vui->_quiz_next();
    co_await wait_seconds(0.3);

    // 8. What the round paid and counted, and play free again.
    const int expected = int(VD::START_COINS) + Quiz::reward(1, false) + Quiz::reward(1, true);
    check(strf("quiz: 2 acertos, moedas %d", expected), got == 2 && g.coins() == expected);
    check("estatísticas do quiz (3 respondidas, 2 certas)", g.quiz_stats.answered == 3 && g.quiz_stats.correct == 2);
    check("painel fechado e jogo liberado", !vui->any_open() && !g.menu_open);

    // 9. The shop: tools and seeds, each bought on its own; a tool is bought only once.
    g.add_coins(200);
    vui->open_shop("Loja de teste");
    co_await vida_shot(m, "05_loja");
    {
      bool all = true;
      for (const char* id : {"enxada", "cantaro", "machado", "rede_pesca", "rede_caca", "semente_trigo", "muda_videira"})
        all = vui->buy(id) && all;
      check("comprar ferramentas e sementes", all && g.has_item("enxada") && g.item_count("semente_trigo") == 1);
      // The refusal must hold with the coins at hand, so it checks ownership and not an empty
      // purse only if enough coins are left.
      check("ferramenta não é comprada duas vezes", !vui->buy("enxada"));
    }
    vui->close_panels();

    // 10. The first gathering point gives its two and closes until it regrows.
    {
      bool ok = false;
      if (!vida->resources.empty()) {
        // A reference to the entry itself, so the check afterwards sees the state the use has left
        // in it.
        VidaNoCampo::ResourceEntry& r = vida->resources.front();
        vida->_use_resource(r);
        // The point may give wood or stone, so two of either passes, and its spot must then refuse
        // to be used again.
        ok = (g.item_count("madeira") == 2 || g.item_count("pedra") == 2) && r.spot && !r.spot->can_interact();
      }
      check(strf("juntar lenha/pedra (%d pontos)", int(vida->resources.size())), ok);
    }

    // 11. The story's wood goes into the bag too.
    {
      // Only the difference is compared, because the gathering point may already have put wood in
      // the bag.
      const int64_t wood = g.item_count("madeira");
      g.emit_event("coletar:madeira");
      check("madeira da missão também vai para a mochila", g.item_count("madeira") == wood + 1);
    }

    // 12. Without materials the plot's card explains what is missing instead of placing.
    g.take_item("madeira", g.item_count("madeira"));
    // The exact count is taken out, which leaves the bag without this material whatever the
    // earlier steps gave.
    g.take_item("pedra", g.item_count("pedra"));
    vui->open_build();
    co_await m._frames(1);
    if (!vui->build_cards.empty()) vui->press(vui->build_cards.front().button.name);
    co_await m._frames(1);
    check("sem material: o botão explica o que falta", vui->shown() == VidaUI::ACTIONS &&
                                                           vui->actions_text.find("Madeira") != std::string::npos &&
                                                           !vida->is_placing());
    vui->close_panels();

    // 13. With materials, the build panel's cards.
    g.add_item("madeira", 10);
    // Ten of each pay for the plot and the campfire placed in the next steps.
    g.add_item("pedra", 10);
    vui->open_build();
    co_await vida_shot(m, "06_construir");
    vui->close_panels();

    // 14. A plot, through the card and the placement bar.
    {
      const bool ok = co_await place("canteiro");
      check("construir canteiro", ok && vida->_built.size() == 1);
    }

    // 15. Wheat: ploughed, planted, watered, grown with the clock, harvested.
    if (BuildEntry* plot = built("canteiro")) {
      // The order matters to what is tested: the soil is ploughed before the seed goes in, and
      // watered before the clock is moved on.
      vida->_plow(plot);
      vida->_plant(plot, "semente_trigo");
      vida->_water(plot);
      vida->_advance_hours(1.0);
      co_await m._frames(2);
      const BuildRecord* d = plot->data();
      // One hour of growth must give more than 0.4, and three more must bring it to at least 1.0.
      // A missing record or value counts as zero and fails.
      const double first = d ? d->growth.value_or(0.0) : 0.0;
      vida->_advance_hours(3.0);
      // The record is fetched again after every change instead of keeping the earlier pointer.
      d = plot->data();
      const bool ripe = d && d->growth.value_or(0.0) >= 1.0;
      const vec3 p = plot->node ? plot->node->global_position() : vida->hub;
      const vec3 at = p + vec3(-1.5f, 0.3f, 2.5f);
      m.player->teleport(at, Main::_look_yaw(at, p));
      m.player->yaw = Main::_look_yaw(at, p);
      co_await vida_shot(m, "07_trigo_maduro");
      vida->_harvest(plot);
      d = plot->data();
      // Covers the whole cycle in one result: growth part of the way, ripeness, three wheat and
      // one straw in the bag, and the plot empty again.
      check("plantar, regar, crescer e colher trigo", first > 0.4 && ripe && g.item_count("trigo") == 3 &&
                                                          g.item_count("palha") == 1 && d &&
                                                          d->state.value_or("") == "vazio");
    }

    // 16. A campfire.
    {
      const bool ok = co_await place("fogueira");
      // The expected count of two includes the plot built earlier, so a plot that failed makes
      // this check fail as well.
      check("construir fogueira", ok && vida->_built.size() == 2);
    }

    // 17. Fishing at the first post (its cooldown cleared before each cast).
    if (vida->fish_spots.empty()) {
      // The fish is handed over, so cooking and giving food further down can still be tested in a
      // phase without water nearby.
      g.add_item("peixe", 1);
      check("pesca (sem beira d'água perto nesta fase)", true);
    } else {
      VidaNoCampo::FishSpotEntry& post = vida->fish_spots.front();
      // Eight casts in a row, with one fish needed in all, so a cast that brings nothing doesn't
      // fail the check.
      for (int i = 0; i < 8; ++i) {
        post.timer = 0.0;
        vida->_fish(post);
      }
      check(strf("pescar com a rede (%d pontos)", int(vida->fish_spots.size())), g.item_count("peixe") >= 1);
    }

    // 18. Cooking.
    vida->_cook("peixe", 1, "peixe_assado");
    check("assar peixe na fogueira", g.item_count("peixe_assado") == 1);

    // 19. A quail.
    if (vida->quails.empty()) {
      // Unlike fishing, an empty field is a failure here: every phase is expected to have quails.
      check("codornas no campo", false);
    } else {
      VidaNoCampo::QuailEntry& q = vida->quails.front();
      vida->_catch_quail(q);
      // The catch has to reach the bag and the bird has to stop being catchable, so the same one
      // can't be taken twice.
      check(strf("apanhar codorna (%d no campo)", int(vida->quails.size())),
            g.item_count("codorna") == 1 && q.spot && !q.spot->can_interact());
    }

    // 20. Selling the wheat.
    {
      // The expected gain is worked out from the item's own price, so changing that price doesn't
      // break the check.
      const int64_t before = g.coins();
      const VD::ItemDef* wheat = VD::item("trigo");
      vui->sell("trigo", 3);
      check("vender trigo", wheat && g.coins() == before + 3 * wheat->sell && g.item_count("trigo") == 0);
    }

    // 21. Giving food to the poor.
    {
      const int before = g.virtue("compaixao");
      // Gives away the fish cooked above, so this step depends on the cooking having worked.
      vui->donate("peixe_assado");
      check("doar alimento dá compaixão", g.virtue("compaixao") == before + 1);
    }

    // 22. An altar, and its prayer closed with its button.
    {
      g.add_item("pedra", 10);
      const bool built_altar = co_await place("altar");
      // Read after the altar is built, so faith gained in any other way before the prayer isn't
      // counted.
      const int before = g.virtue("fe");
      if (built_altar) {
        vida->_pray();
        co_await m._frames(2);
        // Presses the first action of the prayer's panel, so no open panel is carried into the
        // next steps.
        vui->press(VidaUI::action_name(0));
      }
      check("altar: rezar dá Fé", built_altar && g.virtue("fe") == before + 1);
    }

    // 23. Saved, emptied and loaded back.
    {
      const int64_t coins = g.coins();
      const std::size_t builds = g.vida.builds.size();
      g.save_game();
      // Emptied between saving and loading, so what is checked afterwards must have come from the
      // file and not from memory.
      g.vida = Game::vida_default();
      g.load_game();
      // Loading fills only the data; this call brings the structures in the scene in line with it,
      // and their number is compared below.
      vida->apply_state();
      co_await m._frames(3);
      check("salvar e carregar (moedas, obras, itens)",
            g.coins() == coins && vida->_built.size() == builds && g.has_item("enxada"));
    }

    // 24. A visitor comes up to the hero.
    {
      vida->visitors_enabled = true;
      const bool made = vida->spawn_visitor();
      // Two seconds for the visitor to set out; the check asks only for less than 18 m on the
      // ground plane, not for an arrival.
      co_await wait_seconds(2.0);
      VidaNPC* v = vida->visitor;
      const bool near = v && std::hypot(v->global_position().x - m.player->global_position().x,
                                        v->global_position().z - m.player->global_position().z) < 18.0f;
      check("visitante do quiz aparece e vem até o jogador", made && v && near);
      // The picture looks at the one coming, not away from it.
      if (v) m.player->yaw = Main::_look_yaw(m.player->global_position(), v->global_position());
      co_await vida_shot(m, "08_visitante");
    }

    // 25. The table and the summary.
    for (const std::string& l : checks.lines()) m._report.line(l);
    // Printed before the restore, so the summary shows the run's own coins and bag.
    m._report.line(vida_summary(g.phase, checks.failures(), (long long)g.coins(), g.vida.inv));

    // 26. The counters and the save as they were.
    m._on_cut_short = {};
    // The hook for a cut-short run has just been cleared, so the backup is put back only once.
    // This comes before the finish, so that a failed restore is reported before the exit code is
    // read.
    if (!restore_vida_backup(g, data_dir, backup))
      m._report.error("VIDATEST: o que a execução mudou não pôde ser restaurado; o backup fica em " +
                      vida_backup_path(data_dir).string());
    m._finish();
  }
};

}  // namespace

Task<void> vida_test(Main& m) {
  // The run object lives in this coroutine's frame and its steps work through it, so it has to be
  // awaited here until the last one ends.
  VidaRun run{m, *Game::get()};
  co_await run.run();
}

}  // namespace lum
