// The runs that check the game's shell rather than a story: the phase switch from the title
// screen (across the scene reload it causes) and the on-screen touch controls, driven with
// synthetic touches and drags.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/game.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "ui/touch_controls.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"

namespace lum {

void Main::_run_switchtest(const PendingRequest& p) { start(_switchtest(p)); }
void Main::_run_touchtest() { start(_touchtest()); }

// ---------------------------------------------------------------- synthetic touches

// The game's viewport is the interface's pixel space, which is what the hub's touch events
// carry (the device layer maps window positions into it), so the point goes in as it is; like
// a device's, the event reaches the chain at the start of the next frame.
void Main::_touch_event(int index, vec2 position, bool pressed) {
  Input* in = Input::current();
  if (!in) return;
  InputEvent ev = InputEvent::touch(index, pressed, position);
  ev.synthetic = false;
  in->post(ev);
}

void Main::_drag_event(int index, vec2 position, vec2 relative) {
  Input* in = Input::current();
  if (!in) return;
  InputEvent ev = InputEvent::touch_drag(index, position, relative);
  ev.synthetic = false;
  in->post(ev);
}

// ---------------------------------------------------------------- switch

namespace {
// Where the switch run goes: the phase and hero the title's choice asks for.
constexpr const char* kSwitchPhase = "eden";
constexpr const char* kSwitchHero = "eva";
}  // namespace

Task<void> Main::_switchtest(PendingRequest request) {
  Game& game = *Game::get();
  const auto arrived = [&game] { return game.phase == kSwitchPhase && game.hero == kSwitchHero; };
  if (request.empty()) {
    // First half: from the command line's phase, through the title screen, to Eden with Eva.
    _report.line("SWITCHTEST início na fase " + game.phase);
    _to_title();
    co_await _frames(5);
    if (!arrived()) {
      // As the title screen's phase and hero choice asks; the reload starts this run again.
      if (ui) ui->new_game_pressed.emit(std::string(kSwitchPhase), std::string(kSwitchHero));
      // The reload ends this scene and this run with it; a switch that never comes fails
      // instead of leaving the program running.
      co_await _frames(600);
      _report.line("SWITCHTEST depois da troca: a cena não foi recarregada -> FALHOU");
      _finish();
      co_return;
    }
  }
  // Second half (or the same scene when it was Eden with Eva already).
  _report.expect("SWITCHTEST depois da troca");
  co_await _new_game();
  co_await _frames(20);
  NPC* partner = loc ? loc->npc("parceiro") : nullptr;
  const std::string hero = player ? player->hero_name : std::string("-");
  const bool ok = arrived() && hero == "Eva" && game.playing &&
                  game.is_active("abrigo");
  _report.line("SWITCHTEST depois da troca: fase=" + game.phase + " herói=" + hero +
               " parceiro=" + (partner ? partner->display_name : std::string("-")) + " jogando=" + tf(game.playing) +
               " -> " + (ok ? "OK" : "FALHOU"));
  // A failed check ends the run with status 1.
  _finish();
}

// ---------------------------------------------------------------- touch

Task<void> Main::_touchtest() {
  Game& game = *Game::get();
  std::vector<std::pair<std::string, bool>> checks;
  auto check = [&checks](std::string name, bool held) { checks.emplace_back(std::move(name), held); };

  _run_start();
  co_await _frames(10);
  co_await _close_popups();
  co_await _frames(5);
  auto* tc = dynamic_cast<TouchControls*>(find_child("TouchControls"));
  check("controles criados", tc && game.touch_mode);
  if (!tc) {
    _report.line("TOUCHTEST FALHOU: sem TouchControls");
    _finish();
    co_return;
  }
  Input* in = Input::current();
  const vec2 view = in ? in->window_size() : vec2(1280.0f, 720.0f);
  const float w = view.x, h = view.y;

  check("botões visíveis no jogo", tc->active() && tc->is_visible());
  check("botões Correr/Pular do mouse escondidos", !(ui && ui->hud && ui->hud->move.buttons_shown));

  // The stick: finger 0 low on the left, pushed up.
  const vec3 stood = player->global_position();
  const vec2 stick0(200.0f, h - 200.0f), stick1 = stick0 + vec2(0.0f, -110.0f);
  _touch_event(0, stick0, true);
  co_await _frames(2);
  _drag_event(0, stick1, vec2(0.0f, -110.0f));
  co_await wait_seconds(1.2);
  check("joystick anda", glm::length(player->global_position() - stood) > 1.5f);

  // A look drag on the right while the stick is held.
  const float yaw0 = player->yaw;
  const vec2 look0(0.7f * w, 0.45f * h), look1 = look0 + vec2(-160.0f, 0.0f);
  _touch_event(1, look0, true);
  co_await _frames(2);
  _drag_event(1, look1, vec2(-160.0f, 0.0f));
  co_await _frames(3);
  check("arrastar gira a câmera (com o joystick apertado)", std::abs(player->yaw - yaw0) > 0.5f);
  _touch_event(1, look1, false);
  _touch_event(0, stick1, false);
  co_await _frames(5);
  check("soltar o joystick para", !(in && in->actions().is_pressed("move_forward")));

  // Two fingers spreading: closer, without turning.
  const float zoom0 = player->zoom;
  const vec2 pinch_a(0.6f * w, 0.4f * h), pinch_b(0.8f * w, 0.4f * h), pinch_b1 = pinch_b + vec2(160.0f, 0.0f);
  _touch_event(4, pinch_a, true);
  _touch_event(5, pinch_b, true);
  co_await _frames(2);
  _drag_event(5, pinch_b1, vec2(160.0f, 0.0f));
  co_await _frames(3);
  const float yaw_pinch = player->yaw;
  check("pinça com dois dedos aproxima a câmera", zoom0 - player->zoom > 1.0f);
  _touch_event(5, pinch_b1, false);
  _touch_event(4, pinch_a, false);
  co_await _frames(3);
  check("pinça não gira a câmera", player->yaw == yaw_pinch);

  // The life layer's bag button: the interface's, never the stick's or the look's.
  auto* vui = dynamic_cast<VidaUI*>(vida_ui);
  Ui* toolkit = Ui::current();
  const std::optional<Rect> bag = toolkit ? toolkit->control_rect("Mochila") : std::nullopt;
  if (bag) {
    _touch_event(6, bag->center(), true);
    co_await _frames(2);
    check("toque no botão Mochila não liga o joystick", tc->stick_finger == -1 && tc->look_finger == -1);
    _touch_event(6, bag->center(), false);
    co_await _frames(2);
    check("toque no botão Mochila abre a mochila", vui && vui->shown() == VidaUI::BAG);
  } else {
    _report.error("TOUCHTEST: o botão Mochila não está na tela");
    check("toque no botão Mochila não liga o joystick", false);
    check("toque no botão Mochila abre a mochila", false);
  }
  if (vui) vui->close_panels();
  co_await wait_seconds(0.3);

  check("textos sem teclas no celular",
        game.fill_text("Chegue perto e aperte E (ou clique) para recolher. Segure F para orar.") ==
                "Chegue perto e toque em Usar para recolher. Segure o botão Orar para orar." &&
            std::string(VidaUI::bag_label(game.touch_mode)) == "Mochila");

  // Button size follows the setting.
  game.touch_scale = 1.3;
  co_await _frames(3);
  check("tamanho dos botões muda",
        std::abs(tc->scale_in_use - 1.3f) < 1e-3f && std::abs(tc->lay.radius[0] - 78.0f * 1.3f) < 1e-2f);
  game.touch_scale = 1.0;
  co_await _frames(3);

  // Jump.
  co_await wait_seconds(0.5);
  const vec2 jump = tc->lay.centre[1];
  _touch_event(2, jump, true);
  co_await _frames(3);
  const float vy = player->velocity.y;
  _touch_event(2, jump, false);
  co_await _frames(3);
  check("botão Pular pula", vy > 1.0f);

  // Use, beside the partner: the talk opens and the controls step aside.
  // Without a partner whoever stands near would answer: the check cannot hold then.
  NPC* partner = loc ? loc->npc("parceiro") : nullptr;
  const bool has_partner = partner != nullptr;
  if (partner) player->teleport(partner->global_position() + vec3(1.5f, 0.3f, 0.0f));
  else _report.error("TOUCHTEST: não há parceiro nesta fase");
  co_await _frames(10);
  const vec2 use = tc->lay.centre[0];
  _touch_event(3, use, true);
  co_await _frames(3);
  _touch_event(3, use, false);
  co_await _frames(5);
  check("botão Usar fala com o parceiro", has_partner && (game.in_dialogue || (ui && ui->dialogue_shown())));
  co_await _frames(3);
  check("controles somem no diálogo", !tc->active() && !tc->is_visible());

  int failed = 0;
  for (const auto& [name, held] : checks) {
    if (!held) ++failed;
    _report.line((held ? "  ok  " : "FALHA ") + name);
  }
  _report.line(failed == 0 ? std::string("TOUCHTEST OK") : strf("TOUCHTEST %d FALHA(S)", failed));
  _finish();
}

}  // namespace lum
