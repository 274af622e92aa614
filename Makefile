# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so a fresh Debian 12 machine needs nothing else.
JOBS ?= $(shell nproc)
BENCH_ARGS ?=
FUZZ_SECONDS ?= 600
# Extra cache settings for both presets, e.g. CI's -DREGIEMONITOR_WERROR=ON.
CMAKE_OPTIONS ?=
SOAK_ACTIONS ?= 200000
# `make monkey`: how long, and which build (build-asan for the sanitizers).
MONKEY_SECONDS ?= 1800
MONKEY_BUILD ?= build

.PHONY: setup configure build run test configure-asan test-asan bench screenshots package fuzz soak monkey format format-check clean

setup:
	@./tools/install-deps.sh

configure: setup
	@cmake --preset dev $(CMAKE_OPTIONS) >/dev/null

build: configure
	@cmake --build --preset dev -j $(JOBS)

run: build
	./build/regiemonitor

# The tests also need an X server with two screens (the board on real screens).
test: build
	@./tools/install-deps.sh screens
	ctest --preset dev -j $(JOBS)

configure-asan: setup
	@cmake --preset dev-asan $(CMAKE_OPTIONS) >/dev/null

test-asan: configure-asan
	@cmake --build --preset dev-asan -j $(JOBS)
	ctest --preset dev-asan -j $(JOBS)

bench: build
	./tools/run-bench.sh build $(BENCH_ARGS)

screenshots: build
	./tools/screenshots.sh build

# Packaged from a build of its own: optimised, assertions off.
package: setup
	@cmake --preset release $(CMAKE_OPTIONS) >/dev/null
	@cmake --build --preset release -j $(JOBS)
	cd build-release && cpack -G DEB

fuzz: setup
	./tools/fuzz.sh $(FUZZ_SECONDS)

soak: build
	SOAK_ACTIONS=$(SOAK_ACTIONS) QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=86400000 \
		./build/tests/tst_randomshow -maxwarnings 0 soak

# Random input in every window for MONKEY_SECONDS, with a new seed (printed).
monkey: build
	./tools/monkey.sh $(MONKEY_BUILD) $(MONKEY_SECONDS)

# The style file is the law: `make format` rewrites, `make format-check` fails
# on any file that differs from it (CI runs the check).
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: setup
	clang-format -i $(FORMAT_FILES)

format-check: setup
	@clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build build-asan build-fuzz build-release
