# The two everyday commands: `make run` and `make test` (and `make bench`).
# Each installs what is missing, configures once and builds incrementally.
# `make run` installs only what building and running needs; `make test` also
# installs the independent programs the tests check our output with.
# `make sanitize` builds the support, runtime and spreadsheet tests with the
# address and undefined-behaviour sanitizers (in build-asan) and runs them.

BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_BUILD ?= build-asan
ASAN_LABELS = support runtime spreadsheet

.PHONY: all deps test-deps configure build run test sanitize bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh build

test-deps:
	@bash scripts/install-deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/quorvane ]; then $(BUILD)/bin/quorvane $(ARGS); \
	else echo "The controller is not built yet."; exit 1; fi

test: test-deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# handle_segv=0: the crash-report tests raise SIGSEGV on purpose and expect
# the signal itself; the sanitizers still catch invalid accesses first.
sanitize: test-deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DQV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) $(ASAN_LABELS:%=--target tests_%)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:handle_segv=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L '$(subst $(eval) ,|,$(ASAN_LABELS))'

bench: build
	@set -e; for b in $(BUILD)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_counters_tabular=true; done

# The workbook reader's libFuzzer harness, in a clang build of its own, for
# FUZZ_SECONDS, seeded with our writer's and Spreadsheet::WriteExcel's files.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: test-deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_FUZZERS=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_xls_open
	rm -rf $(FUZZ_BUILD)/fuzz-corpus
	ASAN_OPTIONS=detect_leaks=0 QV_FUZZ_WRITE_SEEDS=$(FUZZ_BUILD)/fuzz-corpus $(FUZZ_BUILD)/tests/fuzz_xls_open
	perl tests/spreadsheet/fuzz_seed_writeexcel.pl $(FUZZ_BUILD)/fuzz-corpus/writeexcel.xls
	$(FUZZ_BUILD)/tests/fuzz_xls_open -max_total_time=$(FUZZ_SECONDS) -timeout=2 \
	  -rss_limit_mb=512 -malloc_limit_mb=512 $(FUZZ_BUILD)/fuzz-corpus

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
