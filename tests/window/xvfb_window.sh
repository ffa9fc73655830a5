#!/usr/bin/env bash
# The real program in its window under Xvfb: keys typed through xdotool move the main menu, Print Screen
# writes TALYX-0001.PNG, and that image equals the headless host's PNG of the same keys, the clock's
# cells left out. Exit 77 (skipped) where Xvfb, xdotool, SDL2 or libpng is missing. Every process started
# here is ended by its pid, every wait is bounded, and a watchdog ends the whole after two minutes.
# Usage: bash xvfb_window.sh path/to/talyx
set -u
BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
COMPARE=$(dirname "$BIN")/png_compare
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "xvfb_window: skipped: $tool is not installed"; exit 77; }
done
[ -x "$COMPARE" ] || { echo "xvfb_window: skipped: no png_compare beside the program"; exit 77; }

WORK=$(mktemp -d)
PIDS=()
WATCHDOG=
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    [ -n "$WATCHDOG" ] && kill $(pgrep -P "$WATCHDOG") "$WATCHDOG" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "xvfb_window: interrupted or timed out"; exit 1' INT TERM
(sleep 120; kill -TERM $$ 2>/dev/null) >/dev/null 2>&1 &
WATCHDOG=$!

failures=0
fail() { echo "xvfb_window: FAIL: $*"; failures=$((failures + 1)); }
# wait_until <tenths of a second> <command...>
wait_until() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A free display number: no lock file and no socket of a running server.
DISP=
for n in $(seq 90 189); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISP=:$n; break; fi
done
[ -n "$DISP" ] || { echo "xvfb_window: skipped: no free display number"; exit 77; }
Xvfb "$DISP" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=$DISP
wait_until 100 xdotool getdisplaygeometry >/dev/null 2>&1 || { fail "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }

# The program in its window, in a directory of its own (the screenshot lands there).
mkdir -p "$WORK/window" "$WORK/headless"
(cd "$WORK/window" && exec env -u TALYX_DRIVES -u TALYX_KEYS TALYX_DISPLAY=window TALYX_PROGRAM_DIR="$WORK/window" \
    TALYX_WINDOW_SCALE=1 SDL_AUDIODRIVER=dummy "$BIN" </dev/null >"$WORK/window.out" 2>"$WORK/window.err") &
PROGRAM=$!
PIDS+=($PROGRAM)
window_id() { xdotool search --name '^TALYX$' 2>/dev/null | head -1; }
has_window() { [ -n "$(window_id)" ]; }
if ! wait_until 300 has_window; then  # 30 s: a loaded machine or a sanitizer build starts slowly
    if grep -q "built without SDL2" "$WORK/window.err"; then echo "xvfb_window: skipped: built without SDL2"; exit 77; fi
    fail "no window appeared: $(cat "$WORK/window.err")"
    exit 1
fi
WID=$(window_id)
sleep 0.5  # the start-up screen drawn

KEYS=(Down Down Up Right Down)
SCRIPT=
for key in "${KEYS[@]}"; do
    case "$key" in Down) SCRIPT+="<DOWN>" ;; Up) SCRIPT+="<UP>" ;; Right) SCRIPT+="<RIGHT>" ;; esac
done
for key in "${KEYS[@]}"; do xdotool key --window "$WID" "$key"; sleep 0.1; done
xdotool key --window "$WID" Print
wait_until 50 test -s "$WORK/window/TALYX-0001.PNG" || fail "Print Screen wrote no TALYX-0001.PNG"
kill "$PROGRAM" 2>/dev/null
wait "$PROGRAM" 2>/dev/null

# The same keys headless.
printf '%s<SNAP>' "$SCRIPT" >"$WORK/keys"
(cd "$WORK/headless" && env -u TALYX_DRIVES TALYX_DISPLAY=headless TALYX_PROGRAM_DIR="$WORK/headless" \
    TALYX_KEYS="$WORK/keys" TALYX_SNAP_PNG="$WORK/headless/shot" timeout 20 "$BIN" </dev/null >/dev/null 2>&1)
[ -s "$WORK/headless/shot-1.png" ] || fail "the headless run wrote no PNG"

# The clock (cells 72-79 of row 1) shows the real time in the window and 12:00:00 headless.
if [ -s "$WORK/window/TALYX-0001.PNG" ] && [ -s "$WORK/headless/shot-1.png" ]; then
    "$COMPARE" "$WORK/window/TALYX-0001.PNG" "$WORK/headless/shot-1.png" 568,0,64,16 ||
        fail "the window's screenshot differs from the headless image"
fi
[ "$failures" -eq 0 ] && echo "xvfb_window: the window's screenshot equals the headless image"
exit $((failures > 0))
