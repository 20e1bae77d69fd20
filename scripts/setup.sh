#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; with --fuzz also
# clang with libFuzzer and the sanitizer runtimes (make fuzz).
# Only what is missing is installed; running it again does nothing.
set -euo pipefail

fuzz=0
if [ "${1:-}" = "--fuzz" ]; then fuzz=1; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libturbojpeg0-dev libopenexr-dev libfreetype-dev
  liblua5.1-0-dev libcurl4-openssl-dev libssl-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri
  fonts-dejavu-core
  cc65 sdcc binutils-m68k-linux-gnu crasm
  xvfb xdotool imagemagick valgrind
  xfonts-base x11-utils  # the X core fonts SDL draws its message boxes with; xwininfo finds them
  mariadb-server-core mariadb-client-core python3-pymysql python3-cryptography
  gunicorn nginx  # serve the online service (tools/onlineservice): nginx in front of gunicorn
)
if [ "$fuzz" = 1 ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

# make fuzz needs clang to link a libFuzzer target.
check_fuzzer() {
  [ "$fuzz" = 1 ] || return 0
  local out
  out=$(mktemp)
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$out" 2>/dev/null; then
    rm -f "$out"
    echo "setup: clang cannot link a libFuzzer target (clang -fsanitize=fuzzer); install the" \
         "compiler-rt package matching your clang" >&2
    exit 1
  fi
  rm -f "$out"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  check_fuzzer
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
check_fuzzer
