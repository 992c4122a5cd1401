# The two everyday commands: `make run` and `make test` (and `make bench`).
# Each installs what is missing, configures once and builds incrementally.
# `make run` installs only what building and running needs and builds only
# the programs and what they load; `make test` also installs the
# independent programs the tests check our output with, and builds the
# tests. The build is optimised (-O2) without debug information; the
# tests' own units are built without optimisation, -O0, for a short build
# (QV_TEST_COMPILE_OPTIONS in cmake/QvHelpers.cmake).
#
# `make sanitize` and `make fuzz` share one clang build folder (CHECK_BUILD)
# with the address and undefined-behaviour sanitizers and the fuzzer's
# coverage: `sanitize` builds and runs the support, runtime and spreadsheet
# tests there, and the character checker's counting tests (which run every
# way of counting, the AVX2 one included, from a text's first byte); `fuzz`
# builds the libFuzzer harnesses and runs each one.

BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
CHECK_BUILD ?= build-check
CHECK_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DQV_SANITIZE=ON -DQV_BUILD_FUZZERS=ON
ASAN_LABELS = support runtime spreadsheet
ASAN_TESTS  = charcheck_counting
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 2
# The longest one input may take: the slowest input of any harness runs in
# about half a second alone, and a shared machine under load (CI's) runs it
# several times slower.
FUZZ_TIMEOUT ?= 10

.PHONY: all deps test-deps configure build programs run test sanitize bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh build

test-deps:
	@bash scripts/install-deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

# Everything but the benchmarks: programs, run-time data and tests.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The controller, the character checker, the libraries they load and the
# run-time data; no tests.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	@if [ -x $(BUILD)/bin/quorvane ]; then $(BUILD)/bin/quorvane $(ARGS); \
	else echo "The controller is not built yet."; exit 1; fi

test: test-deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(CHECK_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(CHECK_BUILD) -G Ninja $(CHECK_FLAGS)

# handle_segv=0: the crash-report tests raise SIGSEGV on purpose and expect
# the signal itself; the sanitizers still catch invalid accesses first.
sanitize: test-deps $(CHECK_BUILD)/build.ninja
	cmake --build $(CHECK_BUILD) -j $(JOBS) $(ASAN_LABELS:%=--target tests_%) $(ASAN_TESTS:%=--target %)
	cd $(CHECK_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:handle_segv=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) \
	    -R '^($(subst $(eval) ,|,$(ASAN_LABELS)))_|^($(subst $(eval) ,|,$(ASAN_TESTS)))$$'

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BUILD)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_counters_tabular=true; done

# Every libFuzzer harness (build-check/tests/fuzz_<name>) for FUZZ_SECONDS,
# FUZZ_JOBS at a time, each on a corpus of the seeds it writes itself (the
# workbook reader's also gets Spreadsheet::WriteExcel's file). Any crash,
# leak or unit slower than FUZZ_TIMEOUT seconds fails; its log is shown.
# Otherwise each harness ends with one line: the inputs it ran and how many
# a second.
FUZZ_CORPUS = $(CHECK_BUILD)/fuzz-corpus

fuzz: test-deps $(CHECK_BUILD)/build.ninja
	cmake --build $(CHECK_BUILD) -j $(JOBS) --target fuzzers
	rm -rf $(FUZZ_CORPUS)
	@set -e; for h in $(CHECK_BUILD)/tests/fuzz_*; do \
	  [ -f "$$h" ] && [ -x "$$h" ] || continue; \
	  mkdir -p $(FUZZ_CORPUS)/$${h##*/}; \
	  ASAN_OPTIONS=detect_leaks=0 QV_FUZZ_WRITE_SEEDS=$(FUZZ_CORPUS)/$${h##*/} "$$h"; \
	done
	perl tests/spreadsheet/fuzz_seed_writeexcel.pl $(FUZZ_CORPUS)/fuzz_xls_open/writeexcel.xls
	@ls -d $(FUZZ_CORPUS)/fuzz_* | xargs -P $(FUZZ_JOBS) -I{} sh -c '\
	  n=$$(basename {}); echo "== $$n for $(FUZZ_SECONDS) s"; \
	  if $(CHECK_BUILD)/tests/$$n -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) \
	       -rss_limit_mb=512 -malloc_limit_mb=512 -artifact_prefix={}- {} >{}.log 2>&1; \
	  then line=$$(grep "^Done [0-9]* runs in" {}.log | tail -n 1); \
	    if [ -n "$$line" ]; then set -- $$line; \
	      echo "== $$n: $$2 inputs in $$5 s, $$(( $$2 / ($$5 > 0 ? $$5 : 1) )) a second"; \
	    else echo "== $$n: ended without its summary (log: {}.log)"; fi; \
	  else tail -n 80 {}.log; echo "== $$n FAILED (log: {}.log)"; exit 1; fi'

clean:
	rm -rf $(BUILD) $(CHECK_BUILD)
