# The two commands of the README, and the faster targets behind them.
#   make run         build the plugin and cdainfo only (needs CMake, g++, libssl-dev,
#                    libcurl4-openssl-dev and nlohmann-json3-dev), show every field of the
#                    example tracks
#   make test        install what is missing, build every target, run every test
#   make fuzz        fuzz every target for FUZZ_SECONDS each (default 600)
#   make bench       measure queries against the bare file calls; prints a table of ratios
#   make test-win64  the 64-bit Windows DLL and its tests under wine64 (seconds, once the
#                    Wine prefix exists)
#   make test-win32  the 32-bit Windows DLL and its tests under 32-bit wine through qemu-i386
#                    (about a minute)
#   make dist        dist/cdafields-VERSION-windows.zip and dist/cdafields-VERSION-linux-x86_64.tar.gz
#                    (installs the mingw-w64 cross compilers; builds the plugin and cdainfo only)
#   make install     cdainfo, the plugin, cdainfo's manual page and Double Commander's button
#                    for the titles under PREFIX (default /usr/local)
#   make test-dist   the archives' contents, architectures, version resource, reproducibility;
#                    the README's links and commands, the manual page, in the unpacked archives
#   make test-install  make install into a scratch PREFIX, then its cdainfo without --plugin
#   make test-host   the plugin inside a real Linux file manager, under a virtual X server
.PHONY: run test deps-run deps deps-windows native native-asan win32 win64 wineprefix \
        test-native test-tsan test-heap test-fuzz test-win32 test-win64 fuzz bench bench-win64 \
        dist dist-windows clean install test-dist test-install test-host deps-host deps-dist

JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
FUZZ_SECONDS ?= 600
FUZZ_BRIEF_SECONDS ?= 20
# One Wine prefix serves both Windows test runs; it is created on first use.
WINEPREFIX_DIR := $(CURDIR)/build/wineprefix

deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh native

deps-windows:
	@bash scripts/install-deps.sh windows

deps-dist:
	@bash scripts/install-deps.sh dist

# The plugin and cdainfo, nothing else: what `make run` shows and the packages ship.
native: deps-run
	@cmake --preset native >/dev/null
	@cmake --build build/native -j$(JOBS) --target cdafields cdainfo

native-asan: deps
	@cmake --preset native-asan >/dev/null
	@cmake --build build/native-asan -j$(JOBS)

win32 win64: deps-windows
	@cmake --preset $@ -DCDAFIELDS_WINEPREFIX=$(WINEPREFIX_DIR) >/dev/null
	@cmake --build build/$@ -j$(JOBS)

wineprefix: deps-windows
	@bash scripts/wine-env.sh $(WINEPREFIX_DIR)

# The library reads "cdplayer.ini" from its own folder, so the example disc's database goes
# beside it. The odd files answer FileError, which makes cdainfo exit 1; that is the demo,
# not a failure. Then the example disc's IDs, with the odd files' faults below them.
run: native
	@cp examples/cdplayer.ini build/native/cdplayer.ini
	@build/native/cdainfo examples/; status=$$?; [ $$status -le 1 ]
	@echo; build/native/cdainfo --disc examples/; status=$$?; [ $$status -le 1 ]

test-native: native-asan
	@ctest --test-dir build/native-asan --output-on-failure -j$(JOBS)

# Overlapping queries under ThreadSanitizer.
test-tsan: deps
	@cmake --preset native-tsan >/dev/null
	@cmake --build build/native-tsan -j$(JOBS) --target load_tests
	@ctest --test-dir build/native-tsan -L load --output-on-failure

# No allocation on the query path, counted with malloc itself interposed: needs a build
# without a sanitizer's allocator (the asan build counts through the sanitizer's hooks).
# Every query on 16 KiB stacks too, which only a build without a sanitizer can show, and a
# fill that runs out of memory (a sanitizer's allocator aborts by itself).
test-heap: deps
	@cmake --preset native-heap >/dev/null
	@cmake --build build/native-heap -j$(JOBS) --target heap_tests stack_tests cdainfo cdafields
	@ctest --test-dir build/native-heap -L 'heap|stack' --output-on-failure

# Every kept input once, then a brief run of each fuzzer; the fuzzers run side by side.
test-fuzz: deps
	@cmake --preset fuzz -DCDAFIELDS_FUZZ_SECONDS=$(FUZZ_BRIEF_SECONDS) >/dev/null
	@cmake --build build/fuzz -j$(JOBS) --target fuzzers
	@ctest --test-dir build/fuzz --output-on-failure -j$(JOBS)

test-win64: win64 wineprefix
	@echo "test-win64: static checks of build/win64/cdafields.dll, then the host and unit tests under wine64"
	@ctest --test-dir build/win64 --output-on-failure -j$(JOBS)

test-win32: win32 wineprefix
	@echo "test-win32: static checks of build/win32/cdafields.dll, then the host tests under 32-bit wine through qemu-i386 (about a minute)"
	@ctest --test-dir build/win32 --output-on-failure -j$(JOBS)

# The main suite last, so that its summary closes the output.
test: test-fuzz test-tsan test-heap test-win64 test-win32 test-dist test-install test-host \
      test-native

fuzz: deps
	@cmake --preset fuzz -DCDAFIELDS_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build build/fuzz -j$(JOBS) --target fuzzers
	@ctest --test-dir build/fuzz --output-on-failure --verbose -j$(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build build/bench -j$(JOBS) --target cdafields_bench
	@build/bench/cdafields_bench

# Our profile reader against the platform's GetPrivateProfileStringA, under wine64.
bench-win64: win64 wineprefix
	@cmake --preset win64 -DCDAFIELDS_WINEPREFIX=$(WINEPREFIX_DIR) -DCDAFIELDS_BENCH=ON >/dev/null
	@cmake --build build/win64 -j$(JOBS) --target windows_profile_bench
	@bash scripts/run-windows-tests.sh win64 $(WINEPREFIX_DIR) build/win64/windows_profile_bench.exe

# Only what the packages hold: the plugin and cdainfo of each Windows target, not their tests.
# The same configuration as win32 and win64, so the build folders are shared with them.
dist-windows: deps-dist
	@for target in win32 win64; do \
	    cmake --preset $$target -DCDAFIELDS_WINEPREFIX=$(WINEPREFIX_DIR) >/dev/null && \
	    cmake --build build/$$target -j$(JOBS) --target cdafields cdainfo || exit 1; \
	done

dist: native dist-windows
	@bash scripts/package.sh dist

PREFIX ?= /usr/local
install: native
	@cmake --install build/native --prefix "$(PREFIX)"

test-dist: dist wineprefix
	@cmake --build build/win64 -j$(JOBS) --target version_resource
	@bash tests/dist_test.sh dist

test-install: native
	@bash tests/install_test.sh

deps-host:
	@bash scripts/install-deps.sh host

test-host: deps-host dist
	@bash tests/host_app/host_test.sh

clean:
	rm -rf build dist
