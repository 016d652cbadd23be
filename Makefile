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
RELEASE_FLAGS = -O2 -g1 -DNDEBUG
configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLION_WERROR=ON \
		"-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" $(CMAKE_ARGS)

# What `make run` starts and nothing more: no tests, no benchmarks.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target pellion-setter pellion-service pellionctl client_api_shared

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, built
# with clang, so that both compilers build every file on each run (and the
# fuzz targets link with libFuzzer from this build); no benchmarks, whose
# figures mean nothing under the sanitizers.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLION_SANITIZE=ON -DPELLION_WERROR=ON \
	-DPELLION_BENCH=OFF $(CMAKE_ARGS)

build-asan:
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz: deps
	$(ASAN_CONFIGURE)
	ASAN_BUILD=$(ASAN_BUILD) scripts/fuzz.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
