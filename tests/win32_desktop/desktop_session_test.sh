#!/usr/bin/env bash
# The player on a real desktop: a private Xvfb display with the openbox window manager,
# driven as a user drives it (xdotool, wmctrl), looked at with xwininfo and screenshots.
#   desktop_session_test.sh SCENARIO BUILD_DIR
# Scenarios: restore (minimised and restored, keys act and pictures advance), borders (a
# resized or maximised window's borders are black), placement (/X /Y place the window),
# box_signal (Ctrl+C or SIGTERM with a message box open ends the player and its box).
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
scenario=$1
build=$2
for tool in Xvfb openbox xdotool wmctrl xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($scenario): $*" >&2; exit 1; }

# A display of our own: Xvfb picks a free number and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
read -r -t 10 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$number
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

# A 4 s video of the demo's pictures, without sound.
mkdir "$work/frames"
"$build/tools/demo/demo_generator" "$work/frames" 4 15
"$build/vexotool" encode --out "$work/video.vxo" --fps 15 "$work/frames" >/dev/null

export VEXO_DESKTOP=sdl VEXO_SOUND=virtual VEXO_CAPTURE_SCREEN=$work/captures
unset VEXO_SCREEN VEXO_INPUT
mkdir "$work/captures"
player=0
# Starts the player with the given switches and waits for its window ($window).
start() {
  "$build/vexoplay" "$@" "$work/video.vxo" >"$work/player.log" 2>&1 &
  player=$!
  pids+=("$player")
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^VexoPlay$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no player window: $(cat "$work/player.log")"
  sleep 0.5
}
pictures() { wc -l <"$work/captures/presents.tsv"; }
# Fails unless pictures are shown over the next second.
expect_advancing() {
  local before
  before=$(pictures)
  sleep 1
  [ "$(pictures)" -ge $((before + 5)) ] || fail "$1: the pictures stand still ($before, then $(pictures))"
}
# The player has ended within a few seconds, Escape pressed to end it.
expect_escape_ends() {
  for _ in $(seq 10); do
    xdotool key Escape
    sleep 0.5
    kill -0 "$player" 2>/dev/null || return 0
  done
  fail "$1: Escape does not end the player"
}
# Client area geometry: x y width height on the screen.
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
# The brightest value (0 to 255) in a rectangle of the screen: W H X Y.
brightest() {
  convert "$work/screen.png" -crop "$1x$2+$3+$4" +repage -colorspace Gray -format '%[fx:int(255*maxima)]' info:
}

case $scenario in
  restore)
    start /L
    expect_advancing "before minimising"
    xdotool windowminimize --sync "$window"
    sleep 1.5
    wmctrl -a VexoPlay
    expect_advancing "restored with wmctrl -a"
    xdotool windowminimize --sync "$window"
    sleep 1
    xdotool windowactivate --sync "$window"
    expect_advancing "restored with xdotool windowactivate"
    # Space pauses and resumes: the keys reach the player.
    xdotool key space
    sleep 0.5
    paused=$(pictures)
    sleep 1
    [ "$(pictures)" -le $((paused + 1)) ] || fail "Space did not pause after the restore"
    xdotool key space
    expect_advancing "resumed with Space"
    expect_escape_ends "after the restore"
    ;;
  borders)
    start /L
    read -r _ _ width height < <(geometry)
    for size in "900 620" "maximised"; do
      if [ "$size" = maximised ]; then
        wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
      else
        # shellcheck disable=SC2086
        xdotool windowsize --sync "$window" $size
      fi
      sleep 1
      read -r x y w h < <(geometry)
      [ "$w" -gt "$width" ] || fail "$size: the window did not grow ($width to $w)"
      import -window root "$work/screen.png"
      # The picture: the client area of 320x240 scaled by whole numbers, centred.
      k=$(((w / 320) < (h / 240) ? (w / 320) : (h / 240)))
      left=$(((w - 320 * k) / 2))
      top=$(((h - 240 * k) / 2))
      [ "$left" -gt 0 ] && [ "$top" -gt 0 ] || fail "$size: no borders to look at ($w x $h, scale $k)"
      for strip in "$left $h $x $y" "$w $top $x $y" "$left $h $((x + w - left)) $y" "$w $top $x $((y + h - top))"; do
        # shellcheck disable=SC2086
        value=$(brightest $strip)
        [ "$value" -eq 0 ] || fail "$size: border $strip is not black (brightest $value)"
      done
      # shellcheck disable=SC2086
      [ "$(brightest $((320 * k)) $((240 * k)) $((x + left)) $((y + top)))" -gt 0 ] || fail "$size: no picture"
    done
    ;;
  placement)
    for place in "100 50" "0 0"; do
      read -r px py <<<"$place"
      start "/X$px" "/Y$py" /L
      read -r x y _ _ < <(geometry)
      read -r fl _ ft _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
      outer_x=$((x - fl))
      outer_y=$((y - ft))
      [ "$outer_x" -le $((px + 2)) ] && [ "$outer_x" -ge $((px - 2)) ] &&
        [ "$outer_y" -le $((py + 2)) ] && [ "$outer_y" -ge $((py - 2)) ] ||
        fail "/X$px /Y$py: the window's outer edge is at $outer_x,$outer_y"
      kill -9 "$player"
      wait "$player" 2>/dev/null || true
    done
    ;;
  box_signal)
    # SDL's boxes have no class for xdotool to search by; the window manager lists them.
    boxes() { wmctrl -l | awk '$4 ~ /^VexoPlay/ { print $1 }'; }
    # The error box of a missing file, and the help text.
    for run in "INT nosuch.vxo" "TERM nosuch.vxo" "INT /?" "TERM /?"; do
      read -r signal argument <<<"$run"
      "$build/vexoplay" "$argument" >"$work/player.log" 2>&1 &
      player=$!
      pids+=("$player")
      box=
      for _ in $(seq 100); do
        box=$(boxes) && [ -n "$box" ] && break
        sleep 0.05
      done
      [ -n "$box" ] || fail "$argument: no box: $(cat "$work/player.log")"
      sleep 0.3
      kill -s "$signal" "$player"
      for _ in $(seq 10); do
        kill -0 "$player" 2>/dev/null || break
        sleep 0.1
      done
      ! kill -0 "$player" 2>/dev/null || fail "$argument: the player outlived SIG$signal by a second"
      sleep 0.2
      [ -z "$(boxes)" ] || fail "$argument: the box stayed after SIG$signal"
    done
    ;;
  *) fail "no scenario $scenario" ;;
esac
echo "$scenario: passed"
