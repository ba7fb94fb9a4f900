# The two commands of the README, and the faster targets behind them.
#   make run    build the plugin and cdainfo, show every field of the example tracks
#   make test   install what is missing, build every target, run every test
.PHONY: run test deps native native-asan test-native clean

JOBS ?= $(shell nproc)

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

test: test-native

clean:
	rm -rf build dist
