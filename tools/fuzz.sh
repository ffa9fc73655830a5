#!/bin/sh
# make fuzz: builds every fuzz target of tests/fuzz/targets/ with clang and libFuzzer (with AddressSanitizer
# and UndefinedBehaviorSanitizer) in $FUZZ_BUILD and runs each for FUZZ_SECONDS seconds (default 60),
# starting from its corpus in tests/fuzz/corpus/<target>/. New inputs go to $FUZZ_BUILD/corpus/<target>/,
# findings (crashes, hangs, broken invariants) to $FUZZ_BUILD/findings/<target>/. FUZZ_TARGETS names a
# subset. Installs clang from Debian when it is missing and the build may (root or sudo), else says what
# is missing. Fails when a target found something.
set -u
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}
targets=${FUZZ_TARGETS:-$(for f in tests/fuzz/targets/*.cpp; do basename "$f" .cpp; done)}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
have_libfuzzer() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/t.cpp"
  command -v clang++ >/dev/null 2>&1 &&
    clang++ -fsanitize=fuzzer,address,undefined "$probe/t.cpp" -o "$probe/t" >/dev/null 2>&1
}
if ! have_libfuzzer; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo -n"
  if command -v apt-get >/dev/null 2>&1; then
    echo "fuzz: installing clang (with its libFuzzer runtime) from Debian"
    $sudo apt-get update -q && $sudo apt-get install -y -q clang
  fi
  if ! have_libfuzzer; then
    echo "fuzz: missing clang++ with libFuzzer and the sanitizers."
    echo "      On Debian: apt-get install clang (the runtime libclang_rt.fuzzer comes with libclang-common-<n>-dev)."
    exit 2
  fi
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTALYX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || exit 1
for t in $targets; do
  cmake --build "$build" --target "fuzz_$t" -j "$jobs" >"$build/build-$t.log" 2>&1 || {
    cat "$build/build-$t.log"
    exit 1
  }
done

found=""
for t in $targets; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "fuzz: $t for $seconds s"
  ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_$t" "$build/corpus/$t" "tests/fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$build/findings/$t/" -print_final_stats=1 >"$build/fuzz-$t.log" 2>&1 ||
    found="$found $t"
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz-$t.log" | tr '\n' ' '
  echo
done
if [ -n "$found" ]; then
  echo "fuzz: findings in:$found (inputs in $build/findings/, logs in $build/fuzz-<target>.log)"
  exit 1
fi
echo "fuzz: no findings"
