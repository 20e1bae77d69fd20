# make run    set up, build, pack the demo data into build/data and start the program there
# make test   set up, build the sanitizer test build and run every test headless
# make bench  set up, build and run the benchmarks

JOBS     ?= $(shell nproc)
GENERATOR = -G Ninja
HEADLESS  = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1

.PHONY: all setup build run test bench clean

all: build

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	cmake --build build --target demo_data -j $(JOBS)
	cd build/data && ../pinball

# The test build compiles in unity batches with precompiled test headers (cmake/Unity.cmake) and
# runs each test program in a few shards (tests/CMakeLists.txt).
test: setup
	cmake -S . -B build-test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPB_SANITIZE=ON -DPB_TESTS=ON \
	  -DPB_UNITY_BUILD=ON -DPB_TEST_SHARDED=ON
	cmake --build build-test -j $(JOBS)
	cmake --build build-test -j $(JOBS) --target demo_data
	cd build-test && $(HEADLESS) ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DPB_TESTS=OFF -DPB_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target run_benchmarks

clean:
	rm -rf build build-test build-bench
