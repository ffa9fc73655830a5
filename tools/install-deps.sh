#!/bin/sh
# Installs what the build needs when it is missing (Debian). Does nothing when all is present.
# With the argument "package": also what make package needs (dpkg-dev, for dpkg-shlibdeps), where it may
# (as root, or through sudo); elsewhere it says what is missing.
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
if [ "${1:-}" = package ]; then
    command -v dpkg-shlibdeps >/dev/null 2>&1 || need="$need dpkg-dev"
fi
[ -n "$need" ] || exit 0
SUDO=""
if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "install-deps: missing:$need (run as root, or install them with apt-get)"
        exit 1
    fi
fi
echo "installing:$need"
$SUDO apt-get update -q && $SUDO apt-get install -y -q $need
