#!/bin/bash
# Makes the pictures of docs/ from the built program: builds the program's screenshot player and
# the demo data, then plays the program headless (offscreen OpenGL, no sound) as a player would
# and keeps what the screen shows: the main menu, the table select screen with a demo table
# chosen, and each demo table in play with its ball on the way up the playfield.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build, as `make build` makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target screenshots demo_data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The window is drawn at 1280 x 720 and the pictures kept at 960 x 540.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
"$build/screenshots" "$build/data" "$work/estrovel" 1280x720 96 960
"$build/screenshots" "$build/data" "$work/penhallow" 1280x720 95 960
mkdir -p docs
cp "$work/estrovel-menu.png" docs/menu.png
cp "$work/estrovel-select.png" docs/table-select.png
cp "$work/estrovel-play.png" docs/play-estrovel.png
cp "$work/penhallow-play.png" docs/play-penhallow.png
echo "screenshots: docs/menu.png docs/table-select.png docs/play-estrovel.png docs/play-penhallow.png"
