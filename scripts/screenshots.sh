#!/bin/bash
# Makes the pictures of the demo machine Belvardine in docs/ from the built program: the
# end-to-end play test (tests/demo) runs the program headless on the packed demo data and plays
# a game of Belvardine from the main menu as a player would, saving its screens; this keeps the
# play screen and the dot-matrix display of that game.
#
#   scripts/screenshots.sh [BUILD_DIR]
#
# BUILD_DIR is a build with the tests (build-test of `make test` will do); without one the
# script configures build-shots, a Release build with the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-shots}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    bash "$root/scripts/setup.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPB_TESTS=ON > /dev/null
fi
cmake --build "$build" --target test_demo demo_data
mkdir -p "$build/tests/work_demo"
(cd "$build/tests/work_demo" && PB_DEMO_MACHINE_ONLY=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    LIBGL_ALWAYS_SOFTWARE=1 ../test_demo)
out="$build/tests/demo_output"
mkdir -p "$root/docs"
cp "$out/machine_play.png" "$root/docs/belvardine_play.png"
cp "$out/machine_display.png" "$root/docs/belvardine_display.png"
echo "written: docs/belvardine_play.png, docs/belvardine_display.png"
