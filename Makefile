# Snaplore: the two set-up commands for a fresh machine are `make demo` and `make test`.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)
NATIVE  := build/native
ASAN    := build/asan
TSAN    := build/tsan
WINDOWS := build/windows
FUZZDIR := build/fuzz
BENCHDIR := build/bench-build
WINBENCHDIR := build/bench-build-windows

export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export WINEPREFIX := $(CURDIR)/build/wineprefix
export WINEARCH := win32
export QT_QPA_PLATFORM ?= offscreen

CMAKE_GEN := -G Ninja
WINDOWS_TOOLCHAIN := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Every test has its own time limit (cmake/testing.cmake); --timeout is the limit
# of any test that would lack one.
CTEST := ctest --output-on-failure --no-tests=error --timeout 120 -j $(JOBS)

# The phases of `make test`, in their order. Each runs even when one before it
# failed; scripts/run-phases prints the time of each and fails if any failed.
TEST_PHASES := lint format-check test-asan test-tsan test-windows test-native

.PHONY: all build native windows asan tsan test test-native test-asan test-tsan test-windows \
        lint format-check format tidy bench fuzz demo dist clean deps wine-prefix

all: build

build: native windows

deps:
	@scripts/install-deps native windows qt gui lint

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

# ThreadSanitizer: the picture code and its worker pool, the only code with threads
# of its own. Only the picture tests are built.
$(TSAN)/build.ninja:
	@scripts/install-deps native
	cmake -S . -B $(TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNAPLORE_TSAN=ON -DSNAPLORE_QT=OFF >/dev/null

tsan: $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target tests_pictures tests_session

# The Windows build also builds the benchmarks that need no OpenCV, so that a
# change of the interfaces they use shows in every test run.
$(WINDOWS)/build.ninja:
	@scripts/install-deps windows gui
	cmake -S . -B $(WINDOWS) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSNAPLORE_BENCH=ON $(WINDOWS_TOOLCHAIN) >/dev/null

windows: $(WINDOWS)/build.ninja
	cmake --build $(WINDOWS) -j $(JOBS)

# Wine makes its prefix on first use; make it once, before tests run in parallel,
# and make it again when it predates the 32-bit Wine.
wine-prefix:
	@scripts/install-deps windows
	@tests/win32/make-prefix.sh "$(WINEPREFIX)"

test-native: native
	cd $(NATIVE) && $(CTEST)

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST)

test-tsan: tsan
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(CTEST) -L '^(pictures|session)$$'

# Under Wine the window tests drive a real X server with xdotool; on a busy machine
# a key can reach the desktop before the window has it. A failed test runs once
# more, and fails the phase only when it fails again.
test-windows: windows wine-prefix
	cd $(WINDOWS) && $(CTEST) --repeat until-pass:2

test:
	@scripts/install-deps native windows qt gui lint
	@MAKE="$(MAKE)" scripts/run-phases $(TEST_PHASES)

# The shell scripts of the build and of CI.
SHELL_SCRIPTS = $(shell git ls-files scripts .ci tests/win32/make-prefix.sh tests/demo/drive-session)
lint:
	@scripts/install-deps lint
	shellcheck $(SHELL_SCRIPTS)

# The C++ files of the tree against .clang-format: `format-check` only reports,
# `format` rewrites them.
CXX_FILES = $(shell git ls-files '*.cpp' '*.h')
format-check:
	@scripts/install-deps lint
	@bad=$$(for f in $(CXX_FILES); do clang-format --dry-run -Werror "$$f" >/dev/null 2>&1 || echo "$$f"; done); \
	if [ -n "$$bad" ]; then \
	  echo "format-check: these files differ from .clang-format (make format rewrites them;"; \
	  echo "clang-format --dry-run FILE shows where):"; printf '  %s\n' $$bad; exit 1; \
	fi; echo "format-check: every C++ file is formatted"

# Twice: clang-format 14 aligns some braced tables only on its second pass.
format:
	@scripts/install-deps lint
	clang-format -i $(CXX_FILES)
	clang-format -i $(CXX_FILES)

# clang-tidy (.clang-tidy) over the native build's compile database. Not part of
# `make test`: it takes long on a small machine.
tidy: native
	@scripts/install-deps tidy
	run-clang-tidy -quiet -p $(NATIVE) -j $(JOBS) '^$(CURDIR)/(src|tools|tests|bench|fuzz)/'

# The benchmarks of the native build, and the picture benchmarks of the 32-bit
# Windows build under Wine beside them.
bench: wine-prefix
	@scripts/install-deps native bench windows
	cmake -S . -B $(BENCHDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSNAPLORE_BENCH=ON -DSNAPLORE_TESTS=OFF -DSNAPLORE_QT=OFF >/dev/null
	cmake --build $(BENCHDIR) -j $(JOBS)
	cmake -S . -B $(WINBENCHDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSNAPLORE_BENCH=ON -DSNAPLORE_TESTS=OFF \
	  $(WINDOWS_TOOLCHAIN) >/dev/null
	cmake --build $(WINBENCHDIR) -j $(JOBS)
	@mkdir -p build/bench
	scripts/run-bench $(BENCHDIR) build/bench
	scripts/run-bench $(WINBENCHDIR) build/bench windows
	scripts/compare-builds $(BENCHDIR) $(WINBENCHDIR) build/bench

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
