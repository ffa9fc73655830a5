#!/bin/sh
# Installs what the build needs when it is missing (Debian). Does nothing when all is present.
# With the argument "package": also what make package needs (dpkg-dev, for dpkg-shlibdeps), where it may
# (as root, or through sudo); elsewhere it says what is missing.
# Beside what the build needs, the optional parts where it may (as root, or through sudo): SDL2 for the
# window host, libpng and zlib for the fonts and PNG screenshots, the Shinonome and Unifont bitmap fonts,
# and Xvfb with xdotool for the window test; ReadStat for talyx-export, with PSPP and pandas (Debian's
# python3) that its tests read the files back with. Without them the program builds and runs on the terminal.
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
if [ "${1:-}" = package ]; then
    command -v dpkg-shlibdeps >/dev/null 2>&1 || need="$need dpkg-dev"
fi
optional=""
[ -f /usr/include/SDL2/SDL.h ] || optional="$optional libsdl2-dev"
[ -f /usr/include/png.h ] || optional="$optional libpng-dev"
[ -f /usr/include/zlib.h ] || optional="$optional zlib1g-dev"
[ -f /usr/share/fonts/X11/misc/shnmk16.pcf.gz ] || optional="$optional xfonts-shinonome"
[ -f /usr/share/fonts/X11/misc/unifont.pcf.gz ] || optional="$optional xfonts-unifont"
command -v Xvfb >/dev/null 2>&1 || optional="$optional xvfb"
command -v xdotool >/dev/null 2>&1 || optional="$optional xdotool"
[ -f /usr/include/readstat.h ] || optional="$optional libreadstat-dev"
command -v pspp-convert >/dev/null 2>&1 || optional="$optional pspp"
{ [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import pandas' >/dev/null 2>&1; } || optional="$optional python3-pandas"
[ -n "$need$optional" ] || exit 0
SUDO=""
if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1 && { [ -n "$need" ] || sudo -n true 2>/dev/null; }; then
        SUDO="sudo"
    elif [ -n "$need" ]; then
        echo "install-deps: missing:$need (run as root, or install them with apt-get)"
        exit 1
    else
        echo "install-deps: not installed (optional, needs root):$optional"
        exit 0
    fi
fi
$SUDO apt-get update -q || true
if [ -n "$need" ]; then
    echo "installing:$need"
    $SUDO apt-get install -y -q $need || exit 1
fi
if [ -n "$optional" ]; then
    echo "installing (optional):$optional"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $optional ||
        echo "install-deps: the optional packages could not be installed; the program builds without them"
fi
exit 0
