# make run   : install what is missing, build, start Korvane
# make test  : install what is missing, build, run every test
# make bench : build and run the benchmarks
# make test-asan : file parsers under AddressSanitizer and UBSan on malformed input
# make fuzz  : the libFuzzer harnesses, FUZZ_SECONDS each (clang)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_HARNESSES = survey_catalogues
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench test-asan fuzz clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/korvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOR_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target kor_asan_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L asan

# New inputs go to the build folder; fuzz/corpus keeps the seeds and the
# inputs that once failed. A catalogue load repaints its status window a few
# hundred times, which on a busy machine takes seconds: hence the timeout.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kor_fuzz
	@for h in $(FUZZ_HARNESSES); do \
	  mkdir -p fuzz/corpus/$$h $(FUZZ_BUILD)/corpus/$$h && \
	  $(FUZZ_BUILD)/bin/seed_$$h fuzz/corpus/$$h && \
	  ASAN_OPTIONS=detect_leaks=0 KORVANE_LIBDIR=$(CURDIR)/$(FUZZ_BUILD)/bin \
	    $(FUZZ_BUILD)/bin/fuzz_$$h -max_total_time=$(FUZZ_SECONDS) -timeout=25 -rss_limit_mb=2048 \
	    $(FUZZ_BUILD)/corpus/$$h fuzz/corpus/$$h || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
