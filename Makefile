# Thin wrapper over CMake: `make run` and `make test` are the two set-up commands.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test bench measure clean

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/menushell $(BUILD)/demo

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/menushell_bench

# Processor use beside a plain SDL program; see scripts/measure-cpu.
measure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target menushell demo bare_present
	BUILD=$(BUILD) ./scripts/measure-cpu

clean:
	rm -rf $(BUILD)
