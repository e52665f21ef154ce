#!/usr/bin/env bash
# The game as a player's machine runs it: a real X window under Xvfb, driven by real X input
# events from xdotool (mouse moves, clicks, the wheel and key presses), with screenshots of the
# window checked for the expected screen at each step. A missing Xvfb, xdotool or ImageMagick
# fails the test: scripts/setup.sh installs them.
#   x11_end_to_end.sh LUMAREL_BINARY OUT_DIR
set -euo pipefail
bin=$1
out=$2
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
export LUMAREL_DATA_HOME="$out/home"

display=
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

export SDL_VIDEODRIVER=x11
"$bin" --width=1280 --height=720 >"$out/game.log" 2>&1 &
game=$!
win=$(xdotool search --sync --name '^Lumarel$' | head -n1)
xdotool windowmove "$win" 0 0
shot=0

# The colour of one pixel of a fresh screenshot of the window, as "r g b" (0..255).
pixel() {
  convert "$out/last.png" -crop "1x1+$1+$2" +repage -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
capture() {
  import -display "$display" -window "$win" "$out/last.png"
}
# Kinds of pixel the screens are told apart by.
is_button() { read -r r g b <<<"$(pixel "$1" "$2")"; [ "$r" -ge 60 ] && [ "$r" -le 150 ] && [ "$g" -ge 35 ] && [ "$g" -le 110 ] && [ "$b" -le 70 ] && [ "$r" -gt "$b" ]; }
is_grey() { read -r r g b <<<"$(pixel "$1" "$2")"; [ $((r > b ? r - b : b - r)) -le 24 ] && [ "$r" -ge 40 ] && [ "$r" -le 110 ]; }
is_black() { read -r r g b <<<"$(pixel "$1" "$2")"; [ "$r" -le 12 ] && [ "$g" -le 12 ] && [ "$b" -le 12 ]; }
not_dark() { read -r r g b <<<"$(pixel "$1" "$2")"; [ $((r + g + b)) -ge 120 ]; }

# Waits until the check holds on a screenshot, then keeps that screenshot under a name.
expect() {
  local name=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  while :; do
    if ! kill -0 "$game" 2>/dev/null; then echo "the game ended before: $name" >&2; cat "$out/game.log" >&2; exit 1; fi
    capture
    if "$@"; then
      shot=$((shot + 1))
      cp "$out/last.png" "$out/$(printf '%02d' "$shot")_$name.png"
      echo "ok: $name"
      return 0
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      cp "$out/last.png" "$out/failed_$name.png"
      echo "not seen: $name (see $out/failed_$name.png)" >&2
      exit 1
    fi
    sleep 0.3
  done
}
click() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.3; xdotool click --window "$win" 1; }
key() { xdotool key --window "$win" "$1"; }

# Points on the buttons beside their labels.
title_fresh() { is_button 100 345 && is_grey 100 413; }
title_saved() { is_button 100 345 && is_button 100 413; }
phase_list() { is_button 885 172; }
galilee_card() { is_button 885 530; }
intro() { is_black 640 460 && is_black 100 100 && is_black 1180 640; }
# In play the life layer's bag button stands at the bottom; the intro's fade shows the world but no
# interface, and a key pressed then goes to the intro, not to the game.
# The fade darkens the sand toward black, and on the way it can pass for the button's brown: the
# button holds its colour from one look to the next, a fading frame does not.
steady() {
  local r0 g0 b0 r g b
  read -r r0 g0 b0 <<<"$(pixel "$1" "$2")"
  sleep 1
  capture
  read -r r g b <<<"$(pixel "$1" "$2")"
  [ $((r > r0 ? r - r0 : r0 - r)) -le 3 ] && [ $((g > g0 ? g - g0 : g0 - g)) -le 3 ] && [ $((b > b0 ? b - b0 : b0 - b)) -le 3 ]
}
playing() { not_dark 640 100 && is_button 425 650 && ! is_button 100 345 && steady 425 650 && is_button 425 650; }
pause_menu() { is_button 440 155 && is_button 440 567 && is_button 440 621; }

expect title 120 title_fresh
click 240 345                                   # Novo jogo
expect phase_choice 20 phase_list
xdotool mousemove --window "$win" 640 360
for _ in $(seq 30); do xdotool click --window "$win" 5; sleep 0.05; done   # the wheel, down to Galilee
expect galilee_card 20 galilee_card
click 943 530                                   # Jogar: Galilee
expect intro 180 intro
key e                                           # skips the intro
expect playing 60 playing
key Escape
expect pause 20 pause_menu
click 640 567                                   # Menu principal
expect title_with_save 30 title_saved
click 240 413                                   # Continuar
expect continued 30 playing
key Escape
expect pause_again 20 pause_menu
click 640 621                                   # Sair do jogo
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then echo "the game did not quit" >&2; exit 1; fi
wait "$game" && code=0 || code=$?
game=
[ "$code" -eq 0 ] || { echo "the game exited with $code" >&2; exit 1; }
ls "$LUMAREL_DATA_HOME"/lumarel/*.json >/dev/null 2>&1 || ls "$LUMAREL_DATA_HOME"/*.json >/dev/null
echo "passed"
