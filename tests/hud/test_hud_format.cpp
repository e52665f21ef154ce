// What the HUD shows: the arrow and distance, the checklist, the prompt, the movement
// controls, the toasts, the teaching cards and the banner.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "game/game.h"
#include "ui/hud_format.h"
#include "ui/ui_theme.h"
#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;
constexpr float PI = std::numbers::pi_v<float>;

TEST(HudFormat, ArrowAngleFromTheCameraForward) {
  struct Case {
    float yaw;
    vec2 d;
    float angle;
  };
  // Yaw 0 looks along −z; right of it is +x.
  for (const Case& c : {Case{0, {0, -10}, 0}, Case{0, {10, 0}, PI / 2}, Case{0, {-10, 0}, -PI / 2},
                        Case{0, {0, 10}, PI}, Case{PI / 2, {-10, 0}, 0}, Case{PI / 2, {0, -5}, PI / 2}}) {
    const float a = hud::arrow_angle(c.yaw, c.d);
    EXPECT_NEAR(std::remainder(a - c.angle, 2 * PI), 0.0f, 1e-5f) << c.yaw << " " << c.d.x << "," << c.d.y;
  }
}

TEST(HudFormat, DistanceIsCutToWholeMetres) {
  EXPECT_EQ(hud::distance_text(12.9f), "12 m");
  EXPECT_EQ(hud::distance_text(0.4f), "0 m");
  EXPECT_EQ(hud::distance_text(100.0f), "100 m");
}

TEST(HudFormat, ChecklistLinesAndColours) {
  struct Case {
    ChecklistItem item;
    std::string line;
    std::string hex;
  };
  for (const Case& c : {Case{{"Trazer água", "current", 1, 3}, "[   ] Trazer água (1/3)", "#fff3d0"},
                        Case{{"Trazer água", "done", 3, 3}, "[✔] Trazer água (3/3)", "#9fd98a"},
                        Case{{"Falar com o mestre", "todo", 0, 1}, "[   ] Falar com o mestre", "#a89c88"},
                        Case{{"Falar com o mestre", "done", 1, 1}, "[✔] Falar com o mestre", "#9fd98a"}}) {
    EXPECT_EQ(hud::checklist_line(c.item), c.line);
    EXPECT_EQ(hud::checklist_hex(c.item.state), c.hex);
  }
  EXPECT_EQ(hud::checklist_markup({{"A", "done", 1, 1}, {"B", "current", 1, 3}}),
            "[color=#9fd98a][✔] A[/color]\n[color=#fff3d0][   ] B (1/3)[/color]");
}

TEST(HudFormat, PromptPrefixInTouchAndDesktopModes) {
  EXPECT_EQ(hud::prompt_label("Falar com Maria", false), "[E]  Falar com Maria");
  EXPECT_EQ(hud::prompt_label("Falar com Maria", true), "Usar:  Falar com Maria");
  EXPECT_EQ(hud::prompt_label("Conversar", false), "[E]  Conversar");
  EXPECT_EQ(hud::prompt_text(nullptr), "");
}

TEST(HudFormat, PromptTextOfCharactersAndObjects) {
  NPC maria;
  maria.display_name = "Maria";
  EXPECT_EQ(hud::prompt_text(&maria), "Falar com Maria");
  NPC nameless;
  EXPECT_EQ(hud::prompt_text(&nameless), "Conversar");
  Interactable well;
  well.prompt = "Tirar água do poço";
  EXPECT_EQ(hud::prompt_text(&well), "Tirar água do poço");
  Node3D plain;
  EXPECT_EQ(hud::prompt_text(&plain), "");
}

TEST(HudFormat, VirtuesAndTimeLines) {
  EXPECT_EQ(hud::virtues_line(3, 2, 4), "Fé 3   •   Compaixão 2   •   Sabedoria 4");
  EXPECT_EQ(hud::time_line("Manhã", "08:40"), "Manhã  •  08:40");
}

TEST(HudFormat, MovementControlsByMode) {
  struct Case {
    bool running, always, click, dialogue, touch;
    bool buttons, hint;
    int hint_lines;
  };
  for (const Case& c : {Case{false, false, true, false, false, true, true, 2},
                        Case{false, false, false, false, false, false, true, 1},
                        Case{false, false, true, false, true, false, false, 2},
                        Case{false, false, true, true, false, false, false, 2}}) {
    const hud::MoveControls m = hud::move_controls(c.running, c.always, c.click, c.dialogue, c.touch);
    EXPECT_EQ(m.buttons_shown, c.buttons);
    EXPECT_EQ(m.hint_shown, c.hint);
    EXPECT_EQ(int(std::count(m.hint.begin(), m.hint.end(), '\n')) + 1, c.hint_lines);
  }
  const auto on = hud::move_controls(true, true, false, false, false);
  EXPECT_EQ(on.run_text, "Correndo");
  EXPECT_TRUE(on.run_toggled);
  EXPECT_EQ(on.hint, "[R] correr sempre: LIGADO   •   [Shift] correr   •   [Espaço] pular");
  EXPECT_EQ(hud::move_controls(false, false, true, false, false).hint,
            "Clique no chão para andar (duplo clique corre)   •   Botão direito gira a câmera\n"
            "[R] correr sempre: desligado   •   [Shift] correr   •   [Espaço] pular");
  EXPECT_NE(hud::move_state(true, false, true, false, false), hud::move_state(false, false, true, false, false));
}

TEST(HudFormat, ToastColoursByKind) {
  EXPECT_EQ(hud::toast_colors("quest").border, gui::GOLD);
  EXPECT_EQ(hud::toast_colors("done").text, Color(0.6f, 1.0f, 0.6f, 1.0f));
  EXPECT_EQ(hud::toast_colors("info").text, gui::PARCH);
  const auto other = hud::toast_colors("warn");
  EXPECT_EQ(other.border, gui::GOLD);
  EXPECT_EQ(other.text, gui::PARCH);
}

TEST(HudFormat, SixToastsLeaveTheFiveNewestThenFadeAway) {
  hud::ToastQueue q;
  for (int i = 1; i <= 6; ++i) q.add("aviso " + std::to_string(i), "info");
  ASSERT_EQ(q.items.size(), 5u);
  EXPECT_EQ(q.items.front().text, "aviso 2");
  EXPECT_EQ(q.items.back().text, "aviso 6");
  q.update(0.15);
  EXPECT_NEAR(q.items.front().alpha(), 0.5f, 1e-4f);
  q.update(4.0);
  EXPECT_EQ(q.items.front().alpha(), 1.0f);
  q.update(0.5);
  EXPECT_EQ(q.items.size(), 5u);
  q.update(0.3);
  EXPECT_TRUE(q.items.empty()) << "4.9 s from first showing to removal";
}

TEST(HudFormat, ThreeTeachingsFollowOneAnotherEvery7_6Seconds) {
  hud::TeachingCards c;
  c.unlock("a");
  c.unlock("b");
  c.unlock("c");
  for (int i = 0; i < 60 * 25; ++i) c.update(1.0 / 60.0);
  ASSERT_EQ(c.shown_log.size(), 3u);
  const double expect[] = {0.0, 7.6, 15.2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.shown_log[std::size_t(i)].first, std::string(1, char('a' + i)));
    EXPECT_NEAR(c.shown_log[std::size_t(i)].second, expect[i], 1e-6);
  }
  EXPECT_FALSE(c.busy);
}

TEST(HudFormat, BannerCallsReplaceTheEarlierAnimation) {
  hud::Banner b;
  b.show_place("Cafarnaum");
  for (int i = 0; i < 30; ++i) b.update(0.1);  // 3 s: held at full
  EXPECT_EQ(b.alpha, 1.0f);
  // A caption now must not be faded out by the place animation's tail.
  b.set_banner("Dia 3");
  for (int i = 0; i < 100; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 1.0f);
  EXPECT_EQ(b.text, "Dia 3");
  b.set_banner("");
  b.update(0.5);
  EXPECT_NEAR(b.alpha, 0.5f, 1e-5f);
  b.update(0.6);
  EXPECT_EQ(b.alpha, 0.0f);
  EXPECT_EQ(b.text, "Dia 3") << "the empty call keeps the text";
  // A fade-out in progress does not hide a place shown after it.
  b.set_banner("");
  b.update(0.2);
  b.show_place("Betsaida");
  for (int i = 0; i < 10; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 1.0f);
  for (int i = 0; i < 40; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 0.0f);
}

TEST(HudFormat, TypingDurationIsClamped) {
  struct Case {
    std::size_t n;
    double s;
  };
  for (const Case& c : {Case{0, 0.3}, Case{10, 0.3}, Case{55, 1.0}, Case{110, 2.0}, Case{220, 4.0}, Case{1000, 4.0}})
    EXPECT_DOUBLE_EQ(hud::typing_duration(c.n), c.s) << c.n;
}

TEST(HudFormat, SpeakerColours) {
  const Color hero(0.98f, 0.86f, 0.66f, 1.0f);
  EXPECT_EQ(hud::speaker_look("Eva", "Eva").color, hero);
  EXPECT_EQ(hud::speaker_look("Eva", "Adão").color, gui::PARCH);
  EXPECT_EQ(hud::speaker_look("Moisés", "Adão").color, hero);
  const auto n = hud::speaker_look("Narrador", "Jesus");
  EXPECT_TRUE(n.italic);
  EXPECT_FALSE(n.name_shown);
  EXPECT_EQ(hud::speaker_look("Maria", "Jesus").color, gui::PARCH);
  EXPECT_EQ(hud::choice_label(0, "Sim"), "1.  Sim");
  EXPECT_EQ(hud::choice_hint(3, false), "Escolha com 1-3 ou clique");
  EXPECT_EQ(hud::choice_hint(3, true), "Toque na sua escolha");
  EXPECT_EQ(hud::continue_hint(true), "Toque para continuar");
}

// ---------------------------------------------------------------- the HUD screen over Game

TEST_F(UiTest, ObjectivePanelFollowsTheTrackedQuest) {
  ui->show_hud();
  EXPECT_EQ(ui->hud->objective.title, "Explore livremente");
  EXPECT_EQ(ui->hud->objective.text, "") << "nothing done yet";
  game->start_quest("chamado");
  EXPECT_EQ(ui->hud->objective.title, "O chamado");
  EXPECT_EQ(ui->hud->objective.text, game->stage_progress_text("chamado"));
  game->emit_event("talk:maria");
  EXPECT_EQ(ui->hud->objective.text, "Puxar as redes (0/3) • Falar com Pedro");
  game->emit_event("redes");
  EXPECT_EQ(ui->hud->objective.text, "Puxar as redes (1/3) • Falar com Pedro");
  game->start_quest("festa");
  game->tracked = "festa";
  ui->_refresh_objective();
  game->emit_event("agua");
  EXPECT_EQ(ui->hud->objective.text,
            "[color=#fff3d0][   ] Trazer água (1/3)[/color]\n[color=#a89c88][   ] Falar com o mestre-sala[/color]");
  game->emit_event("agua");
  game->emit_event("agua");
  EXPECT_EQ(ui->hud->objective.text,
            "[color=#9fd98a][✔] Trazer água (3/3)[/color]\n[color=#fff3d0][   ] Falar com o mestre-sala[/color]");
  game->emit_event("talk:mestre");
  game->emit_event("redes");
  game->emit_event("redes");
  game->emit_event("talk:pedro");
  EXPECT_EQ(game->tracked, "");
  frames(1);  // tracking is cleared after the completion is announced
  EXPECT_EQ(ui->hud->objective.title, "Explore livremente");
  EXPECT_EQ(ui->hud->objective.text, "Todas as missões atuais foram concluídas.");
}

TEST_F(UiTest, NoticesAndTeachingsReachTheHudEvenWhileHidden) {
  ASSERT_FALSE(ui->hud_shown());
  game->start_quest("chamado");
  game->complete_quest("chamado");
  EXPECT_TRUE(ui->hud->cards.busy);
  EXPECT_EQ(ui->hud->cards.current, "t1");
  EXPECT_EQ(ui->hud->cards.queue.size(), 2u);
  EXPECT_FALSE(ui->hud->toasts.items.empty());
  ui->show_hud();
  EXPECT_EQ(ui->hud->virtues_text.rfind("Fé ", 0), 0u);
}

TEST_F(UiTest, ThePromptFollowsTargetChangesAndHidesInDialogue) {
  NPC maria;
  maria.display_name = "Maria";
  ui->show_hud();
  ui->hud->on_target_changed(&maria);
  EXPECT_TRUE(ui->hud->prompt_shown);
  EXPECT_EQ(ui->hud->prompt, "[E]  Falar com Maria");
  game->touch_mode = true;
  ui->hud->on_target_changed(&maria);
  EXPECT_EQ(ui->hud->prompt, "Usar:  Falar com Maria");
  game->request_dialogue("saudacao");
  EXPECT_FALSE(ui->hud->prompt_shown) << "a dialogue hides the prompt";
  ui->hud->on_target_changed(nullptr);
  EXPECT_FALSE(ui->hud->prompt_shown);
}

TEST_F(UiTest, ATapAdvancesTheDialogueButLeavesChoicesToTheirButtons) {
  game->request_dialogue("escolha");
  input.dispatch(InputEvent::touch(0, true, {300, 300}));
  input.dispatch(InputEvent::touch(0, false, {300, 300}));
  EXPECT_TRUE(ui->_dlg_waiting_choice()) << "the tap showed the whole line and its choices";
  input.dispatch(InputEvent::touch(0, true, {300, 300}));
  input.dispatch(InputEvent::touch(0, false, {300, 300}));
  EXPECT_TRUE(ui->_dlg_waiting_choice());
  EXPECT_FALSE(game->has_flag("sim"));
}

TEST_F(UiTest, ShowPlaceAndSetBannerGoThroughTheService) {
  auto* banner = Game::service<UiBannerService>(game->ui);
  ASSERT_NE(banner, nullptr);
  banner->show_place("Cafarnaum");
  frames(60);
  EXPECT_EQ(ui->hud->banner.text, "Cafarnaum");
  EXPECT_GT(ui->hud->banner.alpha, 0.9f);
  banner->set_banner("Dia 1");
  frames(600);
  EXPECT_EQ(ui->hud->banner.alpha, 1.0f);
}

}  // namespace
