#!/bin/bash
# The terminal host under tmux: the start screen shows the text of the headless snapshot with its
# colours as SGR, every key of the key table (by its tmux name) reaches the program as its PC-98 key
# (TALYX_KEYLOG), and after a signal ends the program the terminal is sane, the alternate screen is
# off and keys typed ahead did not leak into the shell.
# Usage: bash tmux_terminal.sh /path/to/talyx. Exit 77 (skipped) where tmux is missing.
set -u
BIN=$(readlink -f "${1:?usage: tmux_terminal.sh /path/to/talyx}")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
export LC_ALL=C.UTF-8
unset TMUX TALYX_DISPLAY TALYX_KEYS TALYX_SNAP

SOCK="talyx-test-$$"
T=(tmux -L "$SOCK" -f /dev/null)
WORK=$(mktemp -d)
RUN="$WORK/run"
mkdir -p "$RUN"
WATCHDOG=
SCREEN_SESSION="talyx-test-$$"
cleanup() {
    # GNU screen keeps its session when its terminal goes: it is ended first.
    [ -d "$WORK/screens" ] && SCREENDIR="$WORK/screens" screen -S "$SCREEN_SESSION" -X quit >/dev/null 2>&1
    "${T[@]}" kill-server >/dev/null 2>&1
    [ -n "$WATCHDOG" ] && kill $(pgrep -P "$WATCHDOG") "$WATCHDOG" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "tmux_terminal: interrupted or timed out"; exit 1' INT TERM
# Never hang CI: the whole script ends after three minutes at the latest.
(sleep 180; kill -TERM $$ 2>/dev/null) >/dev/null 2>&1 &
WATCHDOG=$!

FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# wait_until <tenths of a second> <command...>
wait_until() {
    local tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# The pane runs the program from a wrapper that notes the terminal before and after, its status, and
# whatever typed input was left for the shell.
cat > "$WORK/wrapper.sh" <<EOF
#!/bin/sh
ulimit -c 0
cd "$RUN"
stty -a > "$WORK/stty.before"
env TALYX_PROGRAM_DIR="$RUN" TALYX_AMBIGUOUS_WIDTH="\${WIDTH:-1}" TALYX_KEYLOG="$WORK/keys.log" "$BIN"
echo \$? > "$WORK/status.tmp"
stty -a > "$WORK/stty.after"
stty -icanon min 0 time 5
dd bs=256 count=1 of="$WORK/leaked.raw" 2>/dev/null
stty icanon
if [ -s "$WORK/leaked.raw" ]; then mv "$WORK/leaked.raw" "$WORK/leaked"; fi
mv "$WORK/status.tmp" "$WORK/status"
exec sleep 600
EOF
chmod +x "$WORK/wrapper.sh"

"${T[@]}" new-session -d -s boot -x 80 -y 25 "sleep 600" \; set -s extended-keys on \; set -s escape-time 10 || {
    echo "tmux does not start here: skipped"
    exit 77
}
"${T[@]}" new-session -d -s t -x 80 -y 25 "sleep 600"

alternate_on() { [ "$("${T[@]}" display -p -t t '#{alternate_on}')" = "$1" ]; }
log_has_lines() { [ -f "$WORK/keys.log" ] && [ "$(wc -l < "$WORK/keys.log")" -ge "$1" ]; }
has_status() { [ -f "$WORK/status" ]; }
program_pid() { pgrep -P "$("${T[@]}" display -p -t t '#{pane_pid}')" -x "$(basename "$BIN" | cut -c1-15)"; }

start_program() {
    rm -f "$WORK/keys.log" "$WORK/status" "$WORK/status.tmp" "$WORK/stty.before" "$WORK/stty.after" "$WORK/leaked"*
    "${T[@]}" respawn-pane -k -t t "env WIDTH=${1:-1} $WORK/wrapper.sh"
    wait_until 50 alternate_on 1 || { fail "the program did not take the terminal"; return 1; }
}

# Screen text without the clock, the glyphs drawn for the graphics plane and the vertical line, and
# trailing blanks; a full-width blank is two blanks.
normalise() { sed -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/' -e 's/[░▒▏▘▝▀▖▌▞▛▗▚▐▜▄▙▟]/ /g' -e 's/　/  /g' | perl -CS -pe 's/[\x{2800}-\x{28FF}]/ /g; s/ *$//'; }

# --- the headless host's screens: the start screen, then one after each key of the menu sequence
MENU_KEYS=(
    "Down <DOWN>" "Down <DOWN>" "Up <UP>" "Right <RIGHT>" "Left <LEFT>" "C-x <C-X>" "C-e <C-E>"
    "NPage <RUP>" "PPage <RDN>" "Home <HOME>" "S-Home <S-HOME>" "End <HELP>"
    "F1 <F1>" "F2 <F2>" "F3 <F3>" "F4 <F4>" "F5 <F5>" "F6 <F6>" "F7 <F7>" "F8 <F8>" "F9 <F9>" "F10 <F10>"
    "S-F1 <S-F1>" "F12 <S-F2>" "S-F10 <S-F10>" "Down <DOWN>"
)
printf '<SNAP>' > "$WORK/menu.keys"
for entry in "${MENU_KEYS[@]}"; do printf '%s<SNAP>' "${entry#* }" >> "$WORK/menu.keys"; done
(cd "$RUN" && TALYX_DISPLAY=headless TALYX_PROGRAM_DIR="$RUN" TALYX_KEYS="$WORK/menu.keys" TALYX_SNAP_ATTRS=1 \
    TALYX_SNAP="$WORK/menu.snap" timeout 20 "$BIN" >/dev/null 2>&1 < /dev/null)
SNAPS=$(grep -c '^=== snap' "$WORK/menu.snap" 2>/dev/null)
[ "${SNAPS:-0}" -ge 1 ] || { fail "no headless snapshot"; exit 1; }

# A part of headless snapshot n: its text, or the rows that hold shown cells with an attribute bit
# (from the attribute lines: reverse is bit 2 and underline bit 3 of a pair's low digit, the vertical
# line bit 4, the high digit's lowest bit; shown is bit 0).
snap_part() {  # <snapshot number> <text|reversed|underlined|vline>
    awk -v n="$1" -v part="$2" '
        function has(a, c) {
            lo = index("0123456789ABCDEF", toupper(substr(a, 3 + 2 * c, 1))) - 1
            hi = index("0123456789ABCDEF", toupper(substr(a, 2 + 2 * c, 1))) - 1
            if (lo % 2 == 0) return 0
            if (part == "reversed") return int(lo / 4) % 2
            if (part == "underlined") return int(lo / 8) % 2
            return hi % 2
        }
        /^=== snap / { k++; row = 0; next }
        k != n { next }
        /^@/ { if (part != "text") for (c = 0; c < 80; c++) if (has($0, c)) { print row; break }; next }
        { row++; if (part == "text") print }' "$WORK/menu.snap"
}
# The same rows on tmux: reverse video is black text on a colour, underline SGR 4, the line "▏".
tmux_part() {  # <reversed|underlined|vline>
    local pattern
    case "$1" in reversed) pattern=$'\e\\[30m' ;; underlined) pattern=$'\e\\[4m' ;; vline) pattern='▏' ;; esac
    "${T[@]}" capture-pane -p -e -N -t t | grep -n -- "$pattern" | cut -d: -f1
}
menu_matches() {  # <snapshot number>
    "${T[@]}" capture-pane -p -N -t t | normalise > "$WORK/tmux.txt"
    snap_part "$1" text | normalise > "$WORK/want.txt"
    cmp -s "$WORK/tmux.txt" "$WORK/want.txt" || return 1
    for part in reversed underlined vline; do
        [ "$(tmux_part "$part" | tr '\n' ' ')" = "$(snap_part "$1" "$part" | tr '\n' ' ')" ] || {
            echo "$part rows: headless $(snap_part "$1" "$part" | tr '\n' ' '), tmux $(tmux_part "$part" | tr '\n' ' ')" > "$WORK/why"
            return 1
        }
    done
}
screen_matches() { menu_matches 1; }
explain() { diff "$WORK/want.txt" "$WORK/tmux.txt"; [ -f "$WORK/why" ] && cat "$WORK/why"; rm -f "$WORK/why"; }

# --- the start screen: the headless snapshot's text and frame attributes, with its colours; the
# width probe runs (tmux draws ambiguous-width glyphs narrow: the frame lines stay "▏")
if start_program auto; then
    wait_until 50 screen_matches || { fail "the start screen differs from the headless snapshot"; explain; }
    "${T[@]}" capture-pane -p -e -N -t t > "$WORK/sgr.txt"
    row1=$(sed -n 1p "$WORK/sgr.txt")
    row25=$(sed -n 25p "$WORK/sgr.txt")
    # Title row attribute 21h: blue text on the white title band; subtitle A1h: cyan.
    case "$row1" in *$'\e[94m'*) ;; *) fail "title row is not blue: $(printf %q "$row1")" ;; esac
    case "$row1" in *$'\e[107m'*) ;; *) fail "title band is not white: $(printf %q "$row1")" ;; esac
    case "$row25" in *$'\e[96m'*-----*) ;; *) fail "subtitle is not cyan: $(printf %q "$row25")" ;; esac
fi

# --- the main menu: keys move it as they move it on the headless host
if [ "$SNAPS" != $((${#MENU_KEYS[@]} + 1)) ]; then
    echo "note: the headless run did not stop at every key of the menu sequence; menu check skipped"
elif start_program && wait_until 50 screen_matches; then
    n=1
    for entry in "${MENU_KEYS[@]}"; do
        n=$((n + 1))
        "${T[@]}" send-keys -t t "${entry%% *}"
        if ! wait_until 50 menu_matches "$n"; then
            fail "main menu after key $((n - 1)) (${entry%% *}) differs from the headless host"
            explain
            break
        fi
    done
fi

# --- a terminal smaller than the screen: the request to enlarge it, keys kept until it fits
screen_shows() { "${T[@]}" capture-pane -p -t t | grep -q -- "$1"; }
tmux_size() { "${T[@]}" display -p -t t '#{pane_width} x #{pane_height}'; }
if start_program && wait_until 50 screen_matches; then
    "${T[@]}" resize-window -t t -x 70 -y 20
    wait_until 50 screen_shows "at least 80 x 25 cells (now 70 x 20)" || fail "no request to enlarge the terminal"
    "${T[@]}" send-keys -t t Down
    sleep 0.5
    ! log_has_lines 1 || fail "resize: a key reached the program while the terminal was too small"
    # Narrower still: the request is wrapped within the pane, both sizes on its first row.
    for size in "40 10 80 x 25 needed, now 40 x 10" "20 5 80x25, now 20x5"; do
        set -- $size
        "${T[@]}" resize-window -t t -x "$1" -y "$2"
        shift 2
        wait_until 50 screen_shows "^$*\$" || fail "no request with both sizes at $(tmux_size)"
    done
    "${T[@]}" resize-window -t t -x 80 -y 25
    wait_until 30 log_has_lines 1 || fail "resize: the key kept did not reach the program"
    # The key reaches the menu only now, and the screen is drawn whole again.
    wait_until 50 menu_matches 2 || { fail "resize: the screen was not drawn again with the key applied"; explain; }
fi

# --- ESC and the next key in one burst (as tmux passes them within its escape time): ESC y in the design
# menu answers its question, and the main menu is back
in_main_menu() { screen_shows "メインメニュー" && ! screen_shows "新 規 設 計"; }
esc_y_leaves_the_design_menu() {  # <where>
    "${T[@]}" send-keys -t t 4
    wait_until 50 screen_shows "新 規 設 計" || { fail "$1: the design menu did not open"; return; }
    "${T[@]}" send-keys -t t Escape y
    wait_until 50 in_main_menu || fail "$1: ESC y in one burst did not leave the design menu"
}
if start_program && wait_until 50 screen_matches; then
    esc_y_leaves_the_design_menu tmux
fi

# --- every key of the key table, by its tmux name
KEYS=(
    "F1 scan=62 ch=00 shift=00" "F2 scan=63 ch=00 shift=00" "F3 scan=64 ch=00 shift=00"
    "F4 scan=65 ch=00 shift=00" "F5 scan=66 ch=00 shift=00" "F6 scan=67 ch=00 shift=00"
    "F7 scan=68 ch=00 shift=00" "F8 scan=69 ch=00 shift=00" "F9 scan=6A ch=00 shift=00"
    "F10 scan=6B ch=00 shift=00"
    "S-F1 scan=62 ch=00 shift=01" "S-F2 scan=63 ch=00 shift=01" "S-F3 scan=64 ch=00 shift=01"
    "S-F4 scan=65 ch=00 shift=01" "S-F5 scan=66 ch=00 shift=01" "S-F6 scan=67 ch=00 shift=01"
    "S-F7 scan=68 ch=00 shift=01" "S-F8 scan=69 ch=00 shift=01" "S-F9 scan=6A ch=00 shift=01"
    "S-F10 scan=6B ch=00 shift=01"
    "F11 scan=62 ch=00 shift=01" "F12 scan=63 ch=00 shift=01"
    "NPage scan=36 ch=00 shift=00" "PPage scan=37 ch=00 shift=00"
    "IC scan=38 ch=00 shift=00" "DC scan=39 ch=00 shift=00"
    "Up scan=3A ch=00 shift=00" "Left scan=3B ch=00 shift=00" "Right scan=3C ch=00 shift=00"
    "Down scan=3D ch=00 shift=00"
    "Home scan=3E ch=00 shift=00" "S-Home scan=3E ch=00 shift=01" "End scan=3F ch=00 shift=00"
    "BSpace scan=0E ch=08 shift=00" "C-h scan=0E ch=08 shift=00"
    "Tab scan=0F ch=09 shift=00" "BTab scan=0F ch=09 shift=01"
    "Escape scan=00 ch=1B shift=00"
    "Enter scan=1C ch=0D shift=00" "KPEnter scan=1C ch=0D shift=00"
    "S-Enter scan=1C ch=0D shift=01" "C-j scan=1C ch=0D shift=01" "M-Enter scan=1C ch=0D shift=01"
    "C-c scan=80 ch=03 shift=10" "C-s scan=80 ch=13 shift=10" "C-q scan=80 ch=11 shift=10"
    "C-e scan=80 ch=05 shift=10" "C-x scan=80 ch=18 shift=10" "C-d scan=80 ch=04 shift=10"
    "C-g scan=80 ch=07 shift=10" "C-v scan=80 ch=16 shift=10" "C-z scan=80 ch=1A shift=10"
    "a scan=80 ch=61 shift=00" "Space scan=34 ch=20 shift=00"
)
for entry in "${KEYS[@]}"; do
    name=${entry%% *}
    want=${entry#* }
    start_program || continue
    "${T[@]}" send-keys -t t "$name"
    if wait_until 30 log_has_lines 1; then
        got=$(head -1 "$WORK/keys.log")
        [ "$got" = "$want" ] || fail "key $name: got '$got', want '$want'"
    else
        fail "key $name: nothing reached the program"
    fi
done
# Composed text from the input method: one Shift-JIS burst.
if start_program; then
    "${T[@]}" send-keys -t t -l "ｱｲｳ漢字"
    if wait_until 30 log_has_lines 1; then
        got=$(head -1 "$WORK/keys.log")
        [ "$got" = "burst=B1B2B38ABF8E9A dropped=0" ] || fail "burst: got '$got'"
    else
        fail "burst: nothing reached the program"
    fi
fi

# --- signals: the terminal is handed back as it was found
check_restored() {  # <what> <expected status>
    wait_until 50 has_status || { fail "$1: the program did not end"; return; }
    [ "$(cat "$WORK/status")" = "$2" ] || fail "$1: status $(cat "$WORK/status"), want $2"
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || {
        fail "$1: the terminal settings were not restored"
        diff "$WORK/stty.before" "$WORK/stty.after"
    }
    grep -q -- ' icanon ' "$WORK/stty.after" && grep -q -- ' echo ' "$WORK/stty.after" ||
        fail "$1: stty -a does not show a sane terminal"
    alternate_on 0 || fail "$1: the alternate screen is still on"
    [ ! -e "$WORK/leaked" ] || fail "$1: typed keys leaked into the shell: $(cat "$WORK/leaked")"
}
for sig in SEGV TERM INT HUP QUIT; do
    start_program || continue
    wait_until 50 screen_matches
    pid=$(program_pid)
    [ -n "$pid" ] || { fail "$sig: no program process"; continue; }
    kill -"$sig" "$pid"
    check_restored "kill -$sig" "$((128 + $(kill -l "$sig")))"
done
# Keys typed while the program does not read them are thrown away when it ends.
if start_program; then
    wait_until 50 screen_matches
    pid=$(program_pid)
    kill -STOP "$pid"
    "${T[@]}" send-keys -t t "echo leaked" Enter
    sleep 0.3
    kill -TERM "$pid"
    kill -CONT "$pid"
    check_restored "type-ahead at kill -TERM" 143
fi
# A stop (SIGTSTP) leaves the screen, a continue takes it again.
if start_program; then
    wait_until 50 screen_matches
    pid=$(program_pid)
    kill -TSTP "$pid"
    wait_until 30 alternate_on 0 || fail "SIGTSTP: the screen was not left"
    kill -CONT "$pid"
    wait_until 30 alternate_on 1 || fail "SIGCONT: the screen was not taken again"
    wait_until 50 screen_matches || fail "SIGCONT: the screen was not redrawn"
    "${T[@]}" send-keys -t t Enter
    wait_until 30 log_has_lines 1 || fail "SIGCONT: keys are not read again"
fi

# --- GNU screen inside tmux (no alternate screen by default): after quitting, the screen is clean and
# what the shell writes next starts at the top; ESC y in one burst works there too
screen_left_clean() {
    [ "$("${T[@]}" capture-pane -p -t t | sed -e 's/ *$//' | tr '\n' '|' | sed -e 's/|*$//')" = 'AFTER rc=0|PROMPT$' ]
}
if command -v screen >/dev/null 2>&1; then
    mkdir -m 700 "$WORK/screens"
    cat > "$WORK/in_screen.sh" <<EOF
#!/bin/sh
cd "$RUN"
env TALYX_PROGRAM_DIR="$RUN" TALYX_AMBIGUOUS_WIDTH=1 "$BIN"
echo "AFTER rc=\$?"
printf 'PROMPT\$ '
exec sleep 180
EOF
    chmod +x "$WORK/in_screen.sh"
    "${T[@]}" respawn-pane -k -t t "env SCREENDIR=$WORK/screens screen -S $SCREEN_SESSION -c /dev/null $WORK/in_screen.sh"
    if wait_until 50 in_main_menu; then
        esc_y_leaves_the_design_menu "GNU screen"
        "${T[@]}" send-keys -t t Escape y
        wait_until 50 screen_left_clean || {
            fail "GNU screen: the screen after quitting is not clean from the top"
            "${T[@]}" capture-pane -p -t t
        }
    else
        fail "GNU screen: the program did not start inside screen"
    fi
else
    echo "note: GNU screen is not installed: its leg is skipped"
fi

[ "$FAILS" -eq 0 ] || { echo "$FAILS failures"; exit 1; }
echo "tmux terminal test passed"
exit 0
