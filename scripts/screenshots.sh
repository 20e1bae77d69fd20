#!/bin/bash
# Makes the pictures of docs/ from the built program, played headless (offscreen OpenGL, no
# sound) as a player would:
#  - the screenshot player (tools/screenshots) keeps the main menu, the table select screen with
#    a demo table chosen, and Estrovel and Penhallow in play with the ball on its way up;
#  - the end-to-end play test (tests/demo) plays a game of the demo machine Belvardine from the
#    main menu and keeps its play screen and its dot-matrix display while the display shows the
#    player's score.
#
#   scripts/screenshots.sh [BUILD_DIR]
#
# BUILD_DIR is a build with the tests (build-test of `make test` will do); without one the
# script configures build-shots, a Release build with the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-shots}")"
if [ ! -f "$build/CMakeCache.txt" ]; then
    bash "$root/scripts/setup.sh" --test
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPB_TESTS=ON > /dev/null
fi
cmake --build "$build" --target screenshots test_demo demo_data
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The screens are drawn at 1280 x 720; the headless display (1024 x 768) fits the window to
# 921 x 518, the size the pictures are kept at (on a larger display, scaled down to 960 across).
"$build/screenshots" "$build/data" "$work/estrovel" 1280x720 96 960
"$build/screenshots" "$build/data" "$work/penhallow" 1280x720 95 960
mkdir -p "$build/tests/work_demo"
(cd "$build/tests/work_demo" && PB_DEMO_MACHINE_ONLY=1 ../test_demo --gtest_filter='DemoPlayTest.*')
out="$build/tests/demo_output"
mkdir -p "$root/docs"
cp "$work/estrovel-menu.png" "$root/docs/menu.png"
cp "$work/estrovel-select.png" "$root/docs/table-select.png"
cp "$work/estrovel-play.png" "$root/docs/play-estrovel.png"
cp "$work/penhallow-play.png" "$root/docs/play-penhallow.png"
cp "$out/machine_play.png" "$root/docs/belvardine_play.png"
cp "$out/machine_display.png" "$root/docs/belvardine_display.png"
echo "written: docs/menu.png docs/table-select.png docs/play-estrovel.png docs/play-penhallow.png" \
    "docs/belvardine_play.png docs/belvardine_display.png"
