# make run   - configure, build and start TALYX in this terminal
# make run-window - the same in a window of its own (TALYX_DISPLAY=window; needs SDL2 and the fonts)
# make run-verify - talyx-verify, the verified double entry, on the same data directory and settings
# make test  - configure, build and run every test
# make bench - build and run the benchmarks
# make bench-peers - the program against gawk, mawk, datamash, DuckDB and iconv at 100,000 to 10,000,000 records
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (default 60)
# make test-asan - every test under AddressSanitizer and UndefinedBehaviorSanitizer (build dir build-asan)
# make test-tsan - the data store, tabulation and maintenance tests under ThreadSanitizer (build dir build-tsan)
# make install - install into PREFIX (default /usr/local; DESTDIR is honoured)
# make package - build a Debian package (.deb) in the build directory
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all run run-window run-verify test test-asan test-tsan bench bench-peers fuzz build clean deps install package

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	@sh tools/install-deps.sh
	cmake -S . -B $(BUILD)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Without TALYX_DRIVES the program runs on a data directory of the user's own (docs/HOST.md, "make run").
run: build
	@sh tools/run.sh ./$(BUILD)/talyx $(ARGS)

run-window: build
	@TALYX_DISPLAY=window sh tools/run.sh ./$(BUILD)/talyx $(ARGS)

run-verify: build
	@sh tools/run.sh ./$(BUILD)/talyx-verify $(ARGS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

package: build
	@sh tools/install-deps.sh package
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DTALYX_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# The program against gawk, mawk, datamash and DuckDB (installed where missing); not run by CI.
# PEERS="--records=1000000 --rounds=7" narrows or widens it.
bench-peers:
	BUILD=$(BUILD) JOBS=$(JOBS) sh tools/bench_peers.sh $(PEERS)

ASAN_BUILD ?= $(BUILD)-asan
SANITIZE  = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

test-asan:
	@sh tools/install-deps.sh
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600

TSAN_BUILD ?= $(BUILD)-tsan
TSAN_TESTS ?= test_datastore test_tabulation test_maintenance
TSAN      = -fsanitize=thread -fno-omit-frame-pointer
noblank   :=
blank     := $(noblank) $(noblank)
TSAN_REGEX = $(subst $(blank),|,$(patsubst test_%,%,$(TSAN_TESTS)))

# The reader's scan-ahead workers are the program's only threads; these are the suites that run them.
test-tsan:
	@sh tools/install-deps.sh
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(TSAN)" -DCMAKE_EXE_LINKER_FLAGS="$(TSAN)"
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target talyx $(TSAN_TESTS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '^($(TSAN_REGEX))\.'

fuzz:
	@JOBS=$(JOBS) sh tools/fuzz.sh

clean:
	rm -rf $(BUILD)
