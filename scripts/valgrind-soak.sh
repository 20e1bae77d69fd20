#!/usr/bin/env bash
# A soak of the release build's program under valgrind's memcheck: one demo table chosen through
# the menus by keys and played at random for a while (flips, nudges, launches, the display hidden
# and shown with H, Alt+Enter switches to the full screen and back, window resizes, the frame-rate
# text on), on a virtual X server of its own with the software OpenGL driver. Valgrind sees what
# the sanitizers cannot: a write by an uninstrumented library (the GL driver, SDL, Xlib, FreeType,
# libpng, zlib) out of a block of the C library's heap.
#
#   scripts/valgrind-soak.sh TABLE MINUTES [OUTPUT_FOLDER]
#
# TABLE is a demo table (a folder of data/tables). PROGRAM plays another program (default
# build/pinball: build it with `make build` and the target demo_data first; a build with -g gives
# whole stacks). tests/soak/valgrind.supp holds the libraries' known noise; SUPPRESSIONS adds a
# suppression file of one's own. SCREEN sets the virtual screen's size (1280x720 by default; a
# smaller one draws more frames under valgrind). The run's folder, valgrind's report
# (valgrind.<pid>.log) and the program's output stay in OUTPUT_FOLDER (a new folder under /tmp by
# default). The exit code is 0 when valgrind reported no error and the program played to the end
# and ended by SIGTERM; 1 otherwise. Each run keeps one core busy: at most a few at once.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
table=${1:?usage: $0 TABLE MINUTES [OUTPUT_FOLDER]}
minutes=${2:?usage: $0 TABLE MINUTES [OUTPUT_FOLDER]}
out=${3:-$(mktemp -d /tmp/pbvalgrind.XXXXXX)}
program=$(realpath "${PROGRAM:-$root/build/pinball}")
data=$(dirname "$program")/data

command -v valgrind >/dev/null || { echo "valgrind is missing: run scripts/setup.sh --bench" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh --test" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program: make build" >&2; exit 1; }
[ -f "$data/PC11/Resource/T$table.rez" ] || { echo "no demo table $table in $data: build demo_data" >&2; exit 1; }

mkdir -p "$out"
folder="$out/run"
rm -rf "$folder"
cp -r "$data" "$folder"
rm -f "$folder/Log.txt"
# The other demo tables' packages go, so that the table select opens on this one.
for other in "$root"/data/tables/*/; do
    name=$(basename "$other")
    [ "$name" = "$table" ] || rm -f "$folder/PC11/Resource/T$name.rez"
done
mkdir -p "$folder/home" "$folder/config" "$folder/xdg-data" "$folder/run"
chmod 700 "$folder/run"

# A virtual X server on a display number it picks itself (free, whatever else runs).
exec 5>"$out/display"
Xvfb -displayfd 5 -screen 0 "${SCREEN:-1280x720}x24" -nolisten tcp >"$out/xvfb.txt" 2>&1 &
xvfb=$!
exec 5>&-
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
[ -s "$out/display" ] || { echo "Xvfb did not start" >&2; kill "$xvfb"; exit 1; }
export DISPLAY=":$(head -n1 "$out/display")"

suppressions=(--suppressions="$root/tests/soak/valgrind.supp")
[ -n "${SUPPRESSIONS:-}" ] && suppressions+=(--suppressions="$SUPPRESSIONS")
(
    cd "$folder" || exit 1
    exec env -u SDL_VIDEODRIVER -u ASAN_OPTIONS HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" \
        XDG_DATA_HOME="$folder/xdg-data" XDG_RUNTIME_DIR="$folder/run" LIBGL_ALWAYS_SOFTWARE=1 \
        SDL_AUDIODRIVER=dummy PINBALL_SCREEN_TRACE=1 \
        valgrind --tool=memcheck --error-limit=no --track-origins=no --num-callers=30 \
        --smc-check=all-non-file "${suppressions[@]}" --log-file="$out/valgrind.%p.log" \
        "$program" fps >"$out/stdout.txt" 2>"$out/stderr.txt"
) &
pid=$!

running() { kill -0 "$pid" 2>/dev/null; }
menu() { grep -o 'Menu: [0-9-]*' "$out/stdout.txt" 2>/dev/null | tail -n1 | cut -d' ' -f2; }
key() { xdotool keydown "$1" sleep "$2" keyup "$1" 2>/dev/null; }
finish() {
    if running; then
        kill -TERM "$pid"
        for _ in $(seq 600); do running || break; sleep 0.5; done
        running && { echo "SIGTERM did not end the program: killed"; kill -KILL "$pid"; }
    fi
    wait "$pid" 2>/dev/null
    code=$?
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
trap 'finish; exit 1' INT TERM

# To the table by keys: the pointer rests on the game's window (no window manager: the keys go to
# the window under it), then Return on each screen until play begins. Under valgrind a screen takes
# minutes to come.
started=$(date +%s)
xdotool mousemove 200 200 2>/dev/null
while running && [ "$(menu)" != 129 ] && [ $(($(date +%s) - started)) -lt 3600 ]; do
    sleep 15
    xdotool mousemove 200 200 2>/dev/null
    case "$(menu)" in 74 | 76 | 115 | 28 | 18) key Return 0.15 ;; esac
done
if ! running || [ "$(menu)" != 129 ]; then
    echo "$table: play did not begin (menu $(menu)); see $out"
    finish
    exit 1
fi
echo "$table: play began after $(($(date +%s) - started)) s"

# Random play.
keys=(Shift_L Shift_R Shift_L Shift_R a d w space)
end=$(($(date +%s) + minutes * 60))
presses=0 switches=0 resizes=0 hides=0 full=0
while running && [ "$(date +%s)" -lt "$end" ]; do
    k=${keys[RANDOM % 8]}
    if [ "$k" = space ]; then key space 1.2; else key "$k" "0.$((10 + RANDOM % 20))"; fi
    presses=$((presses + 1))
    case $((RANDOM % 100)) in
    0 | 1 | 2)
        key h 0.1
        hides=$((hides + 1))
        ;;
    3)
        xdotool keydown Alt_L key Return keyup Alt_L 2>/dev/null
        full=$((1 - full))
        switches=$((switches + 1))
        ;;
    4)
        if [ "$full" = 0 ]; then
            xdotool search --onlyvisible --pid "$pid" windowsize %@ $((640 + RANDOM % 641)) \
                $((480 + RANDOM % 241)) 2>/dev/null
            resizes=$((resizes + 1))
        fi
        ;;
    esac
    # After game over the menus come back: a new game from the table menu.
    m=$(menu)
    if [ "$m" != 129 ] && [ -n "$m" ] && [ $((presses % 10)) = 0 ]; then key Return 0.15; fi
done
played=$(($(date +%s) - end + minutes * 60))
alive=0
running && alive=1
finish
errors=$(cat "$out"/valgrind.*.log 2>/dev/null | grep -h "ERROR SUMMARY" | awk '{s += $4} END {print s + 0}')
echo "$table: $played s of play, $presses presses, $hides hides, $switches switches, $resizes resizes;" \
    "alive at the end: $alive, exit $code, valgrind errors: $errors; see $out"
grep -q "Quit requested by SIGTERM" "$folder/Log.txt" 2>/dev/null || echo "$table: the log does not name SIGTERM"
[ "$alive" = 1 ] && [ "$errors" = 0 ]
