#!/bin/sh
# make run: starts the built program in this terminal. Without TALYX_DRIVES, drive C: is a data
# directory of the user's own ($XDG_DATA_HOME/talyx, else ~/.local/share/talyx, made when missing) and
# the program's files (TALYX.DEF, the work file, a copy of the built TALYX.HLP refreshed at every start)
# lie in its PROG folder, so nothing is written into the checkout and make clean keeps the settings.
# With TALYX_DRIVES set the program runs as it is, in the current directory.
# Usage: sh tools/run.sh path/to/talyx [arguments...]
set -e
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
if [ -n "${TALYX_DRIVES:-}" ]; then exec "$bin" "$@"; fi
case "${XDG_DATA_HOME:-}" in
/*) data=$XDG_DATA_HOME/talyx ;;
*)
    case "${HOME:-}" in /*) ;; *) echo "make run: HOME is not set; set TALYX_DRIVES instead" >&2; exit 1 ;; esac
    data=$HOME/.local/share/talyx
    ;;
esac
prog=${TALYX_PROGRAM_DIR:-$data/PROG}
mkdir -p "$data" "$prog"
if [ -z "${TALYX_PROGRAM_DIR:-}" ] && [ -f "$(dirname "$bin")/TALYX.HLP" ]; then
    cp "$(dirname "$bin")/TALYX.HLP" "$prog/TALYX.HLP"
fi
cd "$data"
TALYX_DRIVES="C=$data" TALYX_PROGRAM_DIR="$prog" exec "$bin" "$@"
