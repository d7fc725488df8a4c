# Snaplore: the two set-up commands for a fresh machine are `make demo` and `make test`.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)
NATIVE  := build/native
ASAN    := build/asan
WINDOWS := build/windows
FUZZDIR := build/fuzz
BENCHDIR := build/bench-build

export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export WINEPREFIX := $(CURDIR)/build/wineprefix
export QT_QPA_PLATFORM ?= offscreen

CMAKE_GEN := -G Ninja

.PHONY: all build native windows asan test test-native test-asan test-windows bench fuzz demo dist clean deps wine-prefix

all: build

build: native windows

deps:
	@scripts/install-deps native windows qt gui

$(NATIVE)/build.ninja:
	@scripts/install-deps native qt gui
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

native: $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

$(ASAN)/build.ninja:
	@scripts/install-deps native
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DSNAPLORE_SANITIZE=ON -DSNAPLORE_QT=OFF >/dev/null

asan: $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

$(WINDOWS)/build.ninja:
	@scripts/install-deps windows gui
	cmake -S . -B $(WINDOWS) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null

windows: $(WINDOWS)/build.ninja
	cmake --build $(WINDOWS) -j $(JOBS)

# Wine makes its prefix on first use; make it once, before tests run in parallel.
wine-prefix:
	@scripts/install-deps windows
	@if [ ! -f "$(WINEPREFIX)/system.reg" ]; then \
	  echo "Preparing the Wine prefix in $(WINEPREFIX)"; \
	  mkdir -p "$(WINEPREFIX)"; wineboot -i >/dev/null 2>&1; wineserver -w; fi

test-native: native
	cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test-windows: windows wine-prefix
	cd $(WINDOWS) && ctest --output-on-failure -j $(JOBS)

test: test-asan test-windows test-native

bench:
	@scripts/install-deps native bench
	cmake -S . -B $(BENCHDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSNAPLORE_BENCH=ON -DSNAPLORE_TESTS=OFF -DSNAPLORE_QT=OFF >/dev/null
	cmake --build $(BENCHDIR) -j $(JOBS)
	@mkdir -p build/bench
	scripts/run-bench $(BENCHDIR) build/bench

FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSNAPLORE_FUZZ=ON -DSNAPLORE_TESTS=OFF -DSNAPLORE_QT=OFF >/dev/null
	cmake --build $(FUZZDIR) -j $(JOBS)
	scripts/run-fuzz $(FUZZDIR) $(FUZZ_SECONDS)

demo:
	@scripts/demo

dist:
	@scripts/dist

clean:
	rm -rf build dist
