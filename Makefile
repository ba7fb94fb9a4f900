# The two commands of the README, and the faster targets behind them.
#   make run    build the plugin and cdainfo, show every field of the example tracks
#   make test   install what is missing, build every target, run every test
#   make fuzz   fuzz every target for FUZZ_SECONDS each (default 600)
#   make bench  measure queries against the bare file calls; prints a table of ratios
.PHONY: run test deps native native-asan test-native test-tsan test-heap test-fuzz fuzz bench clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
FUZZ_BRIEF_SECONDS ?= 20

deps:
	@bash scripts/install-deps.sh native

native: deps
	@cmake --preset native >/dev/null
	@cmake --build build/native -j$(JOBS)

native-asan: deps
	@cmake --preset native-asan >/dev/null
	@cmake --build build/native-asan -j$(JOBS)

# The library reads "cdplayer.ini" from its own folder, so the example disc's database goes
# beside it. The odd files answer FileError, which makes cdainfo exit 1; that is the demo,
# not a failure.
run: native
	@cp examples/cdplayer.ini build/native/cdplayer.ini
	@build/native/cdainfo examples/; status=$$?; [ $$status -le 1 ]

test-native: native-asan
	@ctest --test-dir build/native-asan --output-on-failure -j$(JOBS)

# Overlapping queries under ThreadSanitizer.
test-tsan: deps
	@cmake --preset native-tsan >/dev/null
	@cmake --build build/native-tsan -j$(JOBS) --target load_tests
	@ctest --test-dir build/native-tsan -L load --output-on-failure

# No allocation on the query path, counted with malloc itself interposed: needs a build
# without a sanitizer's allocator (the asan build counts through the sanitizer's hooks).
test-heap: deps
	@cmake --preset native >/dev/null
	@cmake --build build/native -j$(JOBS) --target heap_tests
	@ctest --test-dir build/native -L heap --output-on-failure

# Every kept input once, then a brief run of each fuzzer; the fuzzers run side by side.
test-fuzz: deps
	@cmake --preset fuzz -DCDAFIELDS_FUZZ_SECONDS=$(FUZZ_BRIEF_SECONDS) >/dev/null
	@cmake --build build/fuzz -j$(JOBS) --target fuzzers
	@ctest --test-dir build/fuzz --output-on-failure -j$(JOBS)

# The main suite last, so that its summary closes the output.
test: test-fuzz test-tsan test-heap test-native

fuzz: deps
	@cmake --preset fuzz -DCDAFIELDS_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build build/fuzz -j$(JOBS) --target fuzzers
	@ctest --test-dir build/fuzz --output-on-failure --verbose -j$(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build build/bench -j$(JOBS) --target cdafields_bench
	@build/bench/cdafields_bench

clean:
	rm -rf build dist
