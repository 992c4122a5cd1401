# The two everyday commands: `make run` and `make test` (and `make bench`).
# Each installs what is missing, configures once and builds incrementally.

BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/quorvane ]; then $(BUILD)/bin/quorvane $(ARGS); \
	else echo "The controller is not built yet."; exit 1; fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@set -e; for b in $(BUILD)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_counters_tabular=true; done

# The workbook reader's libFuzzer harness, in a clang build of its own, for
# FUZZ_SECONDS, seeded with our writer's and Spreadsheet::WriteExcel's files.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_FUZZERS=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_xls_open
	rm -rf $(FUZZ_BUILD)/fuzz-corpus
	ASAN_OPTIONS=detect_leaks=0 QV_FUZZ_WRITE_SEEDS=$(FUZZ_BUILD)/fuzz-corpus $(FUZZ_BUILD)/tests/fuzz_xls_open
	perl tests/spreadsheet/fuzz_seed_writeexcel.pl $(FUZZ_BUILD)/fuzz-corpus/writeexcel.xls
	$(FUZZ_BUILD)/tests/fuzz_xls_open -max_total_time=$(FUZZ_SECONDS) -timeout=2 \
	  -rss_limit_mb=512 -malloc_limit_mb=512 $(FUZZ_BUILD)/fuzz-corpus

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
