# Thin wrapper over CMake: `make run` and `make test` are the two set-up commands.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
WINDOWS_BUILD  ?= $(CURDIR)/build-windows
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps build run test install package test-sanitize fuzz bench measure measure-start measure-editor clean \
        windows test-windows

# Debian's packages, then SDL built once from Debian's newer sources into
# /var/cache/menushell/sdl (MENUSHELL_SDL_DIR), which every build links.
deps:
	./scripts/install-deps
	JOBS=$(JOBS) ./scripts/build-sdl

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/menushell $(BUILD)/demo

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# The binary, the demo, the manual page, the desktop entry and the icon below
# $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package (menushell_VERSION_ARCH.deb in $(BUILD)) for /usr, its
# dependencies read from the binary.
package: build
	cd $(BUILD) && cpack -G DEB

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own; leaks that belong to system libraries are listed,
# each with its reason, in .ci/lsan.supp.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMENUSHELL_SANITIZE=ON -DMENUSHELL_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target menushell_tests
	cd $(SANITIZE_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  ./menushell_tests

# libFuzzer targets and their seed corpora in $(FUZZ_BUILD); run them with
# fuzz/run (FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run SECONDS [TARGET...]).
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DMENUSHELL_FUZZ=ON -DMENUSHELL_BUILD_TESTS=OFF -DMENUSHELL_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

bench: build
	$(BUILD)/menushell_bench

# Processor use beside a plain SDL program; see scripts/measure-cpu.
measure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target menushell demo bare_present
	BUILD=$(BUILD) ./scripts/measure-cpu

# Start-up and exit beside a plain SDL program; see scripts/measure-start.
measure-start: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target menushell demo bare_present
	BUILD=$(BUILD) ./scripts/measure-start

# How soon the editor shows a drag and what it spends meanwhile, and opening
# it beside a plain start; see scripts/measure-editor.
measure-editor: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target menushell demo
	BUILD=$(BUILD) ./scripts/measure-editor

# menushell.exe for 64-bit Windows, cross-built with MinGW-w64, and a zip of it
# with the demo beside it, in $(WINDOWS_BUILD); the libraries are built once
# into MENUSHELL_WIN_DEPS (default /var/cache/menushell/win-deps).
windows:
	BUILD_WINDOWS=$(WINDOWS_BUILD) JOBS=2 ./scripts/build-windows

# The Windows build's unit tests and the demo end to end, under Wine.
test-windows:
	BUILD_WINDOWS=$(WINDOWS_BUILD) JOBS=2 ./scripts/test-windows

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
