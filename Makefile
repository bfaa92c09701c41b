# make run   : install what is missing, build, start Korvane
# make test  : install what is missing, build, run every test
# make bench : build and run the benchmarks
# make test-asan : file parsers under AddressSanitizer and UBSan on malformed input
# make fuzz  : every reader of outside files under libFuzzer (clang), FUZZ_SECONDS each
# make fuzz-seeds : rewrite the seed files of fuzz/corpus from our writers
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench fuzz-configure test-asan fuzz-build fuzz fuzz-seeds clean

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

# The sanitizer tests and the fuzz harnesses share one clang build, so the
# program's code is compiled with the sanitizers once.
fuzz-configure: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOR_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

test-asan: fuzz-configure
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kor_asan_tests
	cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L asan

fuzz-build: fuzz-configure
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kor_fuzzers

fuzz: fuzz-build
	@bash scripts/fuzz-run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

fuzz-seeds: fuzz-build
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kor_fuzz_seeds
	$(FUZZ_BUILD)/fuzz/kor_fuzz_seeds fuzz/corpus

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
