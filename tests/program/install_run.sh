#!/bin/bash
# The installed program: `cmake --install` into a temporary prefix, then headless runs from another
# directory with a fresh HOME: (a) the prefix mapped ":ro" through TALYX_DRIVES, (b) as an unprivileged
# user with the prefix read-only (root and setpriv needed), (c) as root with the prefix writable (root
# needed), and the unpacked Debian package (dpkg-deb and dpkg-shlibdeps needed). Each run saves the
# settings (8, M) into $HOME/.config/talyx without message 7, the work file defaults to that directory,
# the data directory to C:\, HELP opens a page of share/talyx/TALYX.HLP (when the build makes one) and
# nothing is written into the prefix. A portable copy keeps TALYX.DEF beside it, and `make run`'s recipe
# (tools/run.sh) leaves the checkout as it was after the README's tour.
# Usage: bash install_run.sh /path/to/build/talyx. A leg whose tools are missing is skipped, saying why.
set -u
BIN=$(readlink -f "${1:?usage: install_run.sh /path/to/build/talyx}")
BUILD=$(dirname "$BIN")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
command -v cmake >/dev/null 2>&1 || { echo "cmake is missing: skipped"; exit 77; }
export LC_ALL=C.UTF-8
for v in $(env | sed -n 's/^\(TALYX[A-Z_]*\)=.*/\1/p'); do unset "$v"; done
unset XDG_CONFIG_HOME XDG_DATA_HOME

WORK=$(mktemp -d)
chmod 755 "$WORK"  # the unprivileged user reaches the prefix through it
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
note() { echo "note: $*"; }
AS_ROOT=0
[ "$(id -u)" = 0 ] && AS_ROOT=1

# The keys: the settings screen, save (M), the main menu, HELP when there is a help file, quit.
settings_keys() {  # <help file installed: 0|1>
    if [ "$1" = 1 ]; then printf '8<SNAP>M<SNAP><HELP><SNAP><ESC>Qy'; else printf '8<SNAP>M<SNAP>Qy'; fi
}

# run_in <label> <keys> <user: root|nobody> <program> [VAR=value...]: runs the program headless in a
# fresh scratch directory with a fresh HOME; leaves $OUT (snapshots, status) and $HOME_DIR.
run_in() {
    local label=$1 keys=$2 user=$3 program=$4
    shift 4
    OUT="$WORK/out-$label"
    HOME_DIR="$WORK/home-$label"
    SCRATCH="$WORK/scratch-$label"
    rm -rf "$OUT" "$HOME_DIR" "$SCRATCH"
    mkdir -p "$OUT" "$HOME_DIR" "$SCRATCH"
    printf '%s' "$keys" > "$OUT/keys.txt"
    local run=(env HOME="$HOME_DIR" TALYX_DISPLAY=headless TALYX_KEYS="$OUT/keys.txt" TALYX_SNAP="$OUT/snap.txt" "$@"
        timeout 30 "$program")
    if [ "$user" = nobody ]; then
        chown 65534:65534 "$OUT" "$HOME_DIR" "$SCRATCH"
        run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
    fi
    (cd "$SCRATCH" && "${run[@]}" > "$OUT/stdout" 2> "$OUT/stderr" < /dev/null)
    echo $? > "$OUT/status"
}
snap() { awk -v n="$1" '/^=== snap / { k++; next } k == n' "$OUT/snap.txt"; }
shows() { snap "$1" | grep -qF -- "$2"; }

# check_installed <label> <program drive letter>: the settings of the run just made.
check_installed() {
    local label=$1 letter=$2
    shows 1 '1) データディレクトリ : C:\' || fail "$label: the data directory is not C:\\: $(snap 1 | grep データディレクトリ)"
    shows 1 "4) 一時作業用ファイル : $letter:\\TEMPFILE.\$\$\$" || fail "$label: work file: $(snap 1 | grep 一時作業用)"
    shows 1 "環境ﾌｧｲﾙ = $letter:\\TALYX.DEF" || fail "$label: settings file: $(snap 1 | grep 環境ﾌｧｲﾙ)"
    ! shows 2 '書き込みに失敗' || fail "$label: saving the settings failed: $(snap 2 | grep 失敗)"
    local def="$HOME_DIR/.config/talyx/TALYX.DEF"
    if [ -f "$def" ]; then
        [ "$(sed -n '1p;4p' "$def" | tr -d '\r' | tr '\n' ' ')" = "C:\\ $letter:\\TEMPFILE.\$\$\$ " ] ||
            fail "$label: TALYX.DEF holds $(tr -d '\r' < "$def" | tr '\n' ' ')"
    else
        fail "$label: no TALYX.DEF in \$HOME/.config/talyx"
    fi
    if [ "$HELP" = 1 ]; then
        shows 3 'ＨＥＬＰ' && shows 3 'Page' || fail "$label: HELP opened no page of share/talyx/TALYX.HLP"
    fi
    [ "$(cat "$OUT/status")" = 0 ] || fail "$label: status $(cat "$OUT/status"): $(cat "$OUT/stderr")"
}

# --- the install
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install failed"; exit 1; }
for f in bin/talyx bin/talyx-verify share/doc/talyx/README.md share/doc/talyx/docs/HOST.md share/doc/talyx/examples/TALYX.INI; do
    [ -f "$PREFIX/$f" ] || fail "the install lacks $f"
done
[ -d "$PREFIX/share/talyx" ] || fail "the install lacks share/talyx/"
# talyx-export beside talyx when the build makes it (ReadStat found); it runs from the prefix.
EXPORT=0
if [ -x "$BUILD/talyx-export" ]; then
    EXPORT=1
    [ -x "$PREFIX/bin/talyx-export" ] || fail "the install lacks bin/talyx-export"
    "$PREFIX/bin/talyx-export" --help 2>&1 | grep -q '^usage: talyx-export OUT' || fail "the installed talyx-export does not run"
else
    note "the build makes no talyx-export (no ReadStat): its install checks are skipped"
fi
HELP=0
if [ -f "$BUILD/TALYX.HLP" ]; then
    HELP=1
    [ -f "$PREFIX/share/talyx/TALYX.HLP" ] || fail "the install lacks share/talyx/TALYX.HLP"
else
    note "the build makes no TALYX.HLP: the help checks are skipped"
fi
KEYS=$(settings_keys "$HELP")
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
listing "$PREFIX" > "$WORK/prefix.before"
prefix_unchanged() { listing "$PREFIX" | cmp -s - "$WORK/prefix.before" || fail "$1: the run wrote into the prefix"; }

# (a) the prefix mapped read-only; the program's own directory then lies on the letter after P:.
run_in a "$KEYS" root "$PREFIX/bin/talyx" TALYX_DRIVES="C=$WORK/scratch-a;P=$PREFIX:ro"
check_installed "(a) prefix mapped :ro" Q
prefix_unchanged "(a)"
# A site configuration in share/talyx applies (20 lines).
printf 'LINE0=20\r\n' > "$PREFIX/share/talyx/TALYX.INI"
run_in ini '<SNAP>Qy' root "$PREFIX/bin/talyx"
grep -q '^=== snap 1 lines=20 ===' "$OUT/snap.txt" || fail "(a) share/talyx/TALYX.INI did not apply: $(head -1 "$OUT/snap.txt")"
# talyx-verify beside it takes talyx's files (its program name is TALYX): the same TALYX.INI, and with no
# target the target check's message (a notice of a second on 20 lines; the program then ends).
run_in verify '<SNAPWAIT>' root "$PREFIX/bin/talyx-verify"
grep -q '^=== snap 1 lines=20 ===' "$OUT/snap.txt" || fail "talyx-verify did not read talyx's TALYX.INI: $(head -1 "$OUT/snap.txt")"
shows 1 '対象が設定されていません' || fail "talyx-verify did not check the target: $(snap 1 | grep -v '^$' | head -3)"
[ "$(cat "$OUT/status")" = 0 ] || fail "talyx-verify: status $(cat "$OUT/status"): $(cat "$OUT/stderr")"
rm -f "$PREFIX/share/talyx/TALYX.INI"

# (b) an unprivileged user, the prefix read-only
if [ "$AS_ROOT" = 1 ] && command -v setpriv >/dev/null 2>&1; then
    chmod -R a-w "$PREFIX"
    run_in b "$KEYS" nobody "$PREFIX/bin/talyx"
    check_installed "(b) unprivileged, prefix read-only" D
    chmod -R u+w "$PREFIX"
    listing "$PREFIX" > "$WORK/prefix.before"
else
    note "leg (b) skipped: it needs root and setpriv to run as an unprivileged user"
fi

# (c) root, the prefix writable: share/talyx beside bin/ makes it an installed program all the same
if [ "$AS_ROOT" = 1 ]; then
    run_in c "$KEYS" root "$PREFIX/bin/talyx"
    check_installed "(c) root, prefix writable" D
    prefix_unchanged "(c)"
else
    note "leg (c) skipped: it runs as root"
fi

# --- a portable copy (a writable directory without share/talyx beside it) behaves as the build does:
# TALYX.DEF beside it, the data directory the root of its drive
mkdir -p "$WORK/portable"
cp "$BIN" "$WORK/portable/talyx"
run_in p "$(settings_keys 0)" root "$WORK/portable/talyx"
if [ "$(cat "$OUT/status")" = 0 ]; then
    shows 1 '1) データディレクトリ : D:\' || fail "portable: the data directory: $(snap 1 | grep データディレクトリ)"
    [ -f "$WORK/portable/TALYX.DEF" ] || fail "portable: no TALYX.DEF beside the program"
    [ ! -e "$HOME_DIR/.config" ] || fail "portable: the program made \$HOME/.config"
else
    fail "portable: status $(cat "$OUT/status"): $(cat "$OUT/stderr")"
fi

# --- the Debian package: its contents, and the same run from it unpacked
if command -v cpack >/dev/null 2>&1 && command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1 &&
    [ -f "$BUILD/CPackConfig.cmake" ]; then
    (cd "$BUILD" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg") > "$WORK/cpack.log" 2>&1 ||
        { cat "$WORK/cpack.log"; fail "cpack made no package"; }
    DEB=$(ls "$WORK"/pkg/*.deb 2>/dev/null | head -1)
    if [ -n "$DEB" ]; then
        dpkg-deb -c "$DEB" | awk '{ print $6 }' > "$WORK/deb.list"
        want="./usr/bin/talyx ./usr/bin/talyx-verify ./usr/share/talyx/ ./usr/share/doc/talyx/README.md ./usr/share/doc/talyx/docs/HOST.md"
        want="$want ./usr/share/doc/talyx/examples/TALYX.INI"
        [ "$HELP" = 1 ] && want="$want ./usr/share/talyx/TALYX.HLP"
        [ "$EXPORT" = 1 ] && want="$want ./usr/bin/talyx-export"
        for f in $want; do grep -qxF -- "$f" "$WORK/deb.list" || fail "the package lacks $f"; done
        dpkg-deb -f "$DEB" Depends | grep -q 'libc6' || fail "the package's dependencies lack libc6: $(dpkg-deb -f "$DEB" Depends)"
        dpkg-deb -x "$DEB" "$WORK/deb"
        run_in d "$KEYS" root "$WORK/deb/usr/bin/talyx"
        check_installed "the unpacked package" D
    else
        fail "cpack made no .deb"
    fi
else
    note "the package leg is skipped: it needs cpack, dpkg-deb and dpkg-shlibdeps (dpkg-dev)"
fi

# --- make run's recipe: the README's tour writes only into the user's data directory
TOUR=$(sed -n "s|^    printf '%s' '\(.*\)' > /tmp/tour.keys\$|\1|p" "$SRC/README.md")
if [ -z "$TOUR" ]; then
    fail "the README's tour keys were not found"
else
    mkdir -p "$WORK/home-r" "$WORK/out-r"
    printf '%s' "$TOUR" > "$WORK/out-r/keys.txt"
    in_git=0
    git -C "$SRC" rev-parse --is-inside-work-tree > /dev/null 2>&1 && in_git=1
    [ "$in_git" = 1 ] && git -C "$SRC" status --porcelain --ignored=no > "$WORK/git.before"
    (cd "$SRC" && env HOME="$WORK/home-r" TALYX_DISPLAY=headless TALYX_KEYS="$WORK/out-r/keys.txt" \
        timeout 60 sh "$SRC/tools/run.sh" "$BIN" > "$WORK/out-r/stdout" 2> "$WORK/out-r/stderr" < /dev/null)
    status=$?
    [ "$status" = 0 ] || fail "make run: status $status: $(cat "$WORK/out-r/stderr")"
    DATA="$WORK/home-r/.local/share/talyx"
    for f in SURVEY.EDF SURVEY.RSD SURVEY.EPS RESULT.CSV SURVEY.CSV PROG/TALYX.DEF; do
        [ -f "$DATA/$f" ] || fail "make run: no $f in ~/.local/share/talyx"
    done
    [ "$(head -1 "$DATA/PROG/TALYX.DEF" | tr -d '\r')" = 'C:\' ] || fail "make run: the data directory is not C:\\"
    [ ! -f "$BUILD/TALYX.HLP" ] || cmp -s "$BUILD/TALYX.HLP" "$DATA/PROG/TALYX.HLP" || fail "make run: TALYX.HLP not copied"
    if [ "$in_git" = 1 ]; then
        git -C "$SRC" status --porcelain --ignored=no | cmp -s - "$WORK/git.before" ||
            fail "make run: the checkout changed: $(git -C "$SRC" status --porcelain | head -5)"
    else
        note "the source is no git checkout: its status is not compared"
    fi
fi

[ "$FAILS" -eq 0 ] || { echo "$FAILS failures"; exit 1; }
echo "install test passed"
exit 0
