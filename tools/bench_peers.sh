#!/bin/sh
# make bench-peers: the program against gawk, mawk, GNU datamash and DuckDB on the generated survey, and
# its exports against iconv (bench/peers.cpp). Installs the tools that are missing: gawk, mawk and datamash from Debian's packages,
# DuckDB's Node API from the npm registry into a scratch folder (skipped, with a note, without node and
# npm). Arguments go to bench_peers (for example --records=1000000 --rounds=7 --legs=all,2,1).
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
JOBS=${JOBS:-6}

missing=
for tool in gawk mawk datamash; do command -v "$tool" > /dev/null 2>&1 || missing="$missing $tool"; done
if [ -n "$missing" ]; then
  echo "bench-peers: installing$missing"
  apt-get update -qq && apt-get install -y -qq $missing > /dev/null
fi

duck_dir=${TALYX_PEERS_NPM:-${TMPDIR:-/tmp}/talyx-peers-npm}
duck_arg=
if command -v node > /dev/null 2>&1 && command -v npm > /dev/null 2>&1; then
  if [ ! -d "$duck_dir/node_modules/@duckdb/node-api" ]; then
    mkdir -p "$duck_dir"
    (cd "$duck_dir" && npm install --no-audit --no-fund --silent @duckdb/node-api)
  fi
  duck_arg="--duckdb=$duck_dir"
else
  echo "bench-peers: node or npm is missing: DuckDB is left out"
fi

cmake -S . -B "$BUILD" -DTALYX_BENCH=ON > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target talyx bench_peers
echo "bench-peers: load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if [ $# -eq 0 ]; then set -- --records=100000,1000000,10000000 --rounds=5 --legs=all,2,1; fi
exec "$BUILD/bench_peers" $duck_arg "$@"
