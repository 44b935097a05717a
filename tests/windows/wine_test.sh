#!/usr/bin/env bash
# The Windows build under Wine, 64- or 32-bit: its test programs (when it has them);
# vexotool.exe's info, frames and audio byte for byte against the Linux build's on the test
# videos; vexoplay.exe playing the demo to its end (a screenshot of the picture, the /S box
# shown and answered, its sound recorded at the sink and matched with the track); a
# self-playing copy made by vexotool.exe playing with DirectSound. Xvfb on a free display, a
# PulseAudio null sink.
#   tests/windows/wine_test.sh WINDOWS_BUILD LINUX_BUILD    (build/windows-64 or build/windows-32)
set -euo pipefail
cd "$(dirname "$0")/../.."
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/vexo-wine-XXXXXX)
pids=()
finish() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# X on a display number Xvfb picks itself; 16 bits a pixel as on the machines of the time.
Xvfb -displayfd 3 -screen 0 1024x768x16 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
# Sound into a null sink of a PulseAudio of our own.
mkdir -p "$work/pulse"
HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -F /dev/null --load="module-null-sink sink_name=vexo" \
  --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$work/pulse/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1

if grep -qs '^VEXO_TESTS:BOOL=ON' "$win/CMakeCache.txt"; then
  echo "-- test programs"
  ctest --test-dir "$win" --output-on-failure -L windows -j"$(nproc)"
else
  echo "-- no test programs in this build"
fi

echo "-- vexotool.exe against the Linux vexotool"
videos=("$linux/demo.vxo" "$linux/closing.vxo" fuzz/corpus/vexo_open/*.vxo fuzz/corpus/sound_feed/*.vxo)
compared=0
for video in "${videos[@]}"; do
  name=$(basename "$video" .vxo)
  set +e
  wine "$win/vexotool.exe" info "$video" >"$work/$name.win.info" 2>/dev/null
  w=$?
  "$linux/vexotool" info "$video" >"$work/$name.linux.info" 2>/dev/null
  l=$?
  set -e
  [ $w = $l ] || fail "$name: info answers $w, on Linux $l"
  cmp -s "$work/$name.win.info" "$work/$name.linux.info" || fail "$name: info differs"
  [ $l = 0 ] || continue
  wine "$win/vexotool.exe" frames "$video" --out "$work/$name.win" >/dev/null
  "$linux/vexotool" frames "$video" --out "$work/$name.linux" >/dev/null
  diff -r "$work/$name.win" "$work/$name.linux" >/dev/null || fail "$name: frames differ"
  frames=$(ls "$work/$name.linux" | wc -l)
  for track in $(sed -n 's/^track \([0-6]\) .*/\1/p' "$work/$name.linux.info"); do
    wine "$win/vexotool.exe" audio "$video" --track "$track" --out - >"$work/$name.$track.win.wav"
    "$linux/vexotool" audio "$video" --track "$track" --out "$work/$name.$track.linux.wav"
    cmp -s "$work/$name.$track.win.wav" "$work/$name.$track.linux.wav" || fail "$name: audio of track $track differs"
  done
  echo "   $name: info, $frames frames, tracks $(sed -n 's/^track \([0-6]\) .*/\1/p' "$work/$name.linux.info" | tr '\n' ' ')identical"
  compared=$((compared + 1))
done
[ $compared -ge 3 ] || fail "only $compared videos compared"

# window_of TITLE SECONDS: the visible window with that title, waited for.
window_of() {
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# colours PNG: the number of distinct colours of a screenshot.
colours() { identify -format %k "$1"; }

# play NAME PROGRAM ARGS...: runs a player, takes a screenshot 4 s in; the answer in $work/NAME.rc.
play() {
  local name=$1
  shift
  (
    start=$(date +%s)
    set +e
    timeout 90 wine "$@" >"$work/$name.out" 2>&1
    echo "$? $(($(date +%s) - start))" >"$work/$name.rc"
  ) &
  window_of VexoPlay 20 >/dev/null || fail "$name: no player window"
  sleep 4
  import -window root "$work/$name.png"
  [ "$(colours "$work/$name.png")" -gt 40 ] || fail "$name: the screenshot shows no picture"
}
# ended NAME: waits for the player and checks that it played to its end (10 s and more).
ended() {
  for _ in $(seq 600); do [ -s "$work/$1.rc" ] && break; sleep 0.1; done
  read -r rc seconds <"$work/$1.rc" || fail "$1: the player did not end"
  [ "$rc" = 0 ] || fail "$1: the player answered $rc: $(grep -v ALSA "$work/$1.out" | tail -3)"
  [ "$seconds" -ge 10 ] || fail "$1: ended after $seconds s"
  echo "   $1: played for $seconds s, answered 0"
}

echo "-- vexoplay.exe under Xvfb ($DISPLAY)"
parec -d vexo.monitor --format=s16le --rate=22050 --channels=2 >"$work/sound.raw" 2>/dev/null &
recorder=$!
pids+=($recorder)
play demo "$win/vexoplay.exe" /S "$win/demo.vxo"
box=$(window_of "Vexo Summary" 40) || fail "demo: no summary box"
import -window root "$work/summary.png"
xdotool windowfocus --sync "$box" key Return
ended demo
kill $recorder
rms=$(sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/sound.raw" -n stats 2>&1 | sed -n 's/^RMS lev dB *\([-0-9.]*\).*/\1/p')
echo "   demo: screenshot of $(colours "$work/demo.png") colours, summary box answered, sound at $rms dB RMS"
# The recording against the track the Linux build decodes: in step from its start to its end.
sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/sound.raw" -r 2000 -c 1 -t raw -e signed -b 16 "$work/sound_2k.raw"
sox "$work/demo.0.linux.wav" -r 2000 -c 1 -t raw -e signed -b 16 "$work/track_2k.raw"
match=$(python3 tests/windows/sound_match.py "$work/sound_2k.raw" "$work/track_2k.raw" 2>&1) ||
  fail "demo: the sound at the sink is not the track: $match"
echo "   demo: $match"

echo "-- a self-playing copy (DirectSound, the profile's debug lines on stderr)"
wine "$win/vexotool.exe" selfplay "$win/demo.vxo" --switches /Z --out "$work/selfplay.exe"
inspect=$(wine "$win/vexotool.exe" selfplay --inspect "$work/selfplay.exe")
[[ $inspect == *"a self-playing copy"* ]] || fail "the copy is not a self-playing copy: $inspect"
printf '[Vexo]\r\nDebug=1\r\n' >>"$WINEPREFIX/drive_c/windows/win.ini"
play selfplay "$work/selfplay.exe"
ended selfplay
grep -q "^Using DirectSound" "$work/selfplay.out" || fail "selfplay: no debug line of DirectSound on stderr"
[ -n "${VEXO_WINE_SHOTS:-}" ] && cp "$work"/*.png "$VEXO_WINE_SHOTS"/
echo "Windows build under Wine: all checks passed"
