# The two commands a new user needs: `make run` and `make test`.
# Both install what is missing first (scripts/install-deps.sh is quick when
# nothing is missing), then build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: run test deps configure programs build build-asan fuzz clean

run: deps programs
	scripts/run.sh $(BUILD)

test: deps build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

deps:
	scripts/install-deps.sh

# Warnings fail the builds here; a packager's own build keeps them warnings.
# Debug information here is line tables (-g1: backtraces with file and line),
# not the locals and types of -g, which at -O2 a debugger mostly shows as
# optimized out anyway: the compiles take about a quarter less time, and the
# code is the same (the debug level never changes the code GCC generates).
# The test programs (GoogleTest suites, fuzz targets) are built once, in the
# sanitizer build below, which runs them; this build makes the programs, the
# library and the benchmarks, and runs the tests that need them optimized or
# only once (the real-kernel tier, the package, the manual pages). Building
# the test programs here as well cost a fresh clone's `make test` about three
# minutes; CMAKE_ARGS=-DPELLION_TEST_PROGRAMS=ON builds and runs them here too.
RELEASE_FLAGS = -O2 -g1 -DNDEBUG
configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLION_WERROR=ON \
		"-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" \
		-DPELLION_TEST_PROGRAMS=OFF $(CMAKE_ARGS)

# What `make run` starts and nothing more: no tests, no benchmarks.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target pellion-setter pellion-service pellionctl client_api_shared

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test program, and the programs again, under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang, so that clang builds every file
# on each run and GCC every file that ships (and the fuzz targets link with
# libFuzzer from this build); no benchmarks, whose figures mean nothing under
# the sanitizers. Debug information is line tables, all a sanitizer report
# needs for file and line: the build takes about a seventh less time. LLVM's
# linker links the sanitized programs in half the time of the system's.
ASAN_DEBUG_FLAGS = -gline-tables-only
ASAN_LINKER = -fuse-ld=lld
ASAN_CONFIGURE = cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLION_SANITIZE=ON -DPELLION_WERROR=ON \
	"-DCMAKE_C_FLAGS_DEBUG=$(ASAN_DEBUG_FLAGS)" "-DCMAKE_CXX_FLAGS_DEBUG=$(ASAN_DEBUG_FLAGS)" \
	"-DCMAKE_EXE_LINKER_FLAGS=$(ASAN_LINKER)" "-DCMAKE_SHARED_LINKER_FLAGS=$(ASAN_LINKER)" \
	-DPELLION_BENCH=OFF $(CMAKE_ARGS)

build-asan:
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz: deps
	$(ASAN_CONFIGURE)
	ASAN_BUILD=$(ASAN_BUILD) scripts/fuzz.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
