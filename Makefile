# make run    set up what building and playing need, build, pack the demo data into build/data
#             and start the program there
# make test   set up what the tests need besides, build the sanitizer test build and run every
#             test headless
# make soak   a soak of the real program under the sanitizers on each demo table and on a table of
#             each board family (our game program of the family), MINUTES per table (default 5)
# make bench  set up what the benchmarks need besides, build and run them
# make fuzz   set up clang's libFuzzer, build the fuzz targets (build-fuzz) and run each of them
#             for SECONDS seconds (default 60), FUZZ_JOBS at a time (default 1); for maintainers

JOBS     ?= $(shell nproc)
GENERATOR = -G Ninja
HEADLESS  = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1

SECONDS   ?= 60
MINUTES   ?= 5
FUZZ_JOBS ?= 1

.PHONY: all setup setup-test build run test soak bench fuzz clean

all: build

setup:
	bash scripts/setup.sh

setup-test:
	bash scripts/setup.sh --test

build: setup
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	cmake --build build --target demo_data -j $(JOBS)
	cd build/data && ../pinball

# The test build compiles in unity batches with precompiled test headers (cmake/Unity.cmake),
# checks every test file once more compiled on its own (so a missing #include fails the build),
# and runs each test program in a few shards (tests/CMakeLists.txt). Its debug information is line
# tables only (-g1): enough for the sanitizers' stack traces, and much quicker to build.
test: setup-test
	cmake -S . -B build-test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPB_SANITIZE=ON -DPB_TESTS=ON \
	  -DPB_UNITY_BUILD=ON -DPB_TEST_SHARDED=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build build-test -j $(JOBS)
	cmake --build build-test -j $(JOBS) --target demo_data
	cd build-test && $(HEADLESS) ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# A long soak of the real program on each demo table and a table of each board family (MINUTES
# per table, 5 by default) under a virtual X server, with random play and a watchdog on the drawn
# frames and the sanitizers' reports, the engine's heaps checking themselves (PB_HEAP_CHECK=1: a
# use of a freed block is reported); make test plays a short one. PROGRAM=build/pinball plays the
# release build's program in place of the sanitizer build's (build it first with make build);
# MALLOC_CHECK=1 has glibc check that program's heap at each call.
soak: setup-test
	cmake -S . -B build-test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPB_SANITIZE=ON -DPB_TESTS=ON \
	  -DPB_UNITY_BUILD=ON -DPB_TEST_SHARDED=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build build-test -j $(JOBS) --target test_soak demo_data
	cd build-test && PB_SOAK_MINUTES=$(MINUTES) PB_SOAK_PROGRAM=$(if $(PROGRAM),$(abspath $(PROGRAM))) \
	  PB_SOAK_MALLOC_CHECK=$(MALLOC_CHECK) ./tests/test_soak

bench:
	bash scripts/setup.sh --bench
	cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DPB_TESTS=OFF -DPB_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target run_benchmarks

fuzz:
	bash scripts/setup.sh --fuzz
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_FUZZ=ON -DPB_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run.sh build-fuzz $(SECONDS)

clean:
	rm -rf build build-test build-bench build-fuzz build-shots
