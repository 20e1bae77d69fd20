#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing: running it again
# does nothing.
#
#   scripts/setup.sh          what building and playing need (make run)
#   scripts/setup.sh --test   that, and what the tests need: GoogleTest, the assemblers of the test
#                             ROM programs, a virtual X server with the tools that drive it and read
#                             its screen, and the servers the online tests start (make test, make soak)
#   scripts/setup.sh --bench  that, and Google Benchmark with valgrind (make bench)
#   scripts/setup.sh --fuzz   that, and clang with libFuzzer and the sanitizer runtimes (make fuzz)
#   scripts/setup.sh --host   what hosting the online service needs (tools/onlineservice): nginx,
#                             gunicorn, MariaDB's server and Python's MariaDB client and cryptography,
#                             and the service's own system user, silverdrome
#   --dry-run (-n)            prints the package lists and what it would do, and changes nothing
#
# Debian's nginx package enables and starts the system's nginx service when it is installed, and
# its default site then serves a page on port 80 of every interface at every boot. The online
# service runs an nginx of its own with its own configuration, so when this script installs nginx
# it leaves the system's service as it found it: a policy-rc.d of its own forbids nginx's starts
# during the install (any policy-rc.d the machine has is put back afterwards), and the default
# site's link and the links that enable the service at boot (systemd's and SysV init's) are undone
# when this install made them. On a machine that has nginx already nothing of it is touched.
set -euo pipefail

usage() {
  sed -n '2,14s/^# \{0,1\}//p' "$0"
}

play=0 tests=0 bench=0 fuzz=0 host=0 dry=0
for arg in "$@"; do
  case "$arg" in
    --test) tests=1 ;;
    --bench) bench=1 ;;
    --fuzz) fuzz=1 ;;
    --host) host=1 ;;
    --dry-run | -n) dry=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "setup: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
done
# Every set but the host's builds the program; with no set named, building and playing.
if [ "$tests" = 1 ] || [ "$bench" = 1 ] || [ "$fuzz" = 1 ] || [ "$host" = 0 ]; then play=1; fi

# Building and playing (make run). The X core fonts are the ones SDL draws its message boxes with
# (a failed start says why in one); the certificate authorities let the game trust a hosted
# service's certificate.
PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libpng-dev libturbojpeg0-dev libopenexr-dev libfreetype-dev
  liblua5.1-0-dev libcurl4-openssl-dev libssl-dev
  libsdl2-dev libepoxy-dev libegl-dev libx11-dev libgl1-mesa-dri
  fonts-dejavu-core xfonts-base ca-certificates
)
# The tests, besides the hosting set (they start the online service): GoogleTest; the assemblers
# of the game programs of ours the boards run (crasm, cc65, sdcc, binutils for the 68000); the
# virtual X server the end-to-end tests play on, xdotool, ImageMagick's import and xwininfo, and a
# window manager (openbox) that frames the program's window as a desktop does.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest
  cc65 sdcc binutils-m68k-linux-gnu crasm
  xvfb xdotool imagemagick x11-utils openbox
)
# Hosting the online service: nginx in front of gunicorn, MariaDB's server (the service's private
# database) and client, and the application's Python packages.
HOST_PACKAGES=(
  nginx gunicorn mariadb-server-core mariadb-client-core python3 python3-pymysql python3-cryptography
)
# The benchmarks; valgrind counts the emulators' host instructions.
BENCH_PACKAGES=(libbenchmark-dev valgrind python3)
# make fuzz needs clang to link a libFuzzer target.
FUZZ_PACKAGES=(clang libclang-rt-dev)

packages=()
add() {
  local p q
  for p in "$@"; do
    for q in ${packages[@]+"${packages[@]}"}; do [ "$p" = "$q" ] && continue 2; done
    packages+=("$p")
  done
}
if [ "$play" = 1 ]; then add "${PLAY_PACKAGES[@]}"; fi
if [ "$tests" = 1 ]; then add "${TEST_PACKAGES[@]}" "${HOST_PACKAGES[@]}"; fi
if [ "$host" = 1 ]; then add "${HOST_PACKAGES[@]}"; fi
if [ "$bench" = 1 ]; then add "${BENCH_PACKAGES[@]}"; fi
if [ "$fuzz" = 1 ]; then add "${FUZZ_PACKAGES[@]}"; fi

# One question to dpkg for all of them.
installed="$(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p	install ok installed" <<<"$installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The service's own user and group (the tests start the service too): its nginx workers run as it
# when root starts the service, and the host runs the service as it. Made once, a system account
# without a login or a home.
SERVICE_USER=silverdrome
need_user=0
if [ "$tests" = 1 ] || [ "$host" = 1 ]; then
  getent passwd "$SERVICE_USER" > /dev/null || need_user=1
fi
make_user() {
  [ "$need_user" = 1 ] || return 0
  echo "setup: making the system user $SERVICE_USER"
  $SUDO adduser --system --group --no-create-home --quiet "$SERVICE_USER"
}
# Whether this install brings nginx: then the system's nginx service is guarded.
guard=0
for p in ${missing[@]+"${missing[@]}"}; do
  case "$p" in nginx | nginx-common) guard=1 ;; esac
done

# ---- The guard of the system's nginx service ----

# The machine's root: PB_SETUP_ROOT only for this script's own test, which plays a machine in a
# folder of its own.
root="${PB_SETUP_ROOT:-}"
policy="$root/usr/sbin/policy-rc.d"
saved_policy="$policy.silverdrome-setup-saved"
marker="# Written by the pinball project's scripts/setup.sh while it installs nginx"
site="$root/etc/nginx/sites-enabled/default"

# The links that start nginx at boot: systemd's wants links and SysV init's start links.
enable_links() {
  find "$root/etc/systemd/system" -path '*.wants/nginx.service' 2>/dev/null || true
  local link
  for link in "$root"/etc/rc[0-6S].d/S[0-9][0-9]nginx; do
    if [ -L "$link" ]; then echo "$link"; fi
  done
}
# The lines of the second list that the first does not hold.
added_lines() {
  grep -vxF -f <(printf '%s\n' "$1") <<<"$2" | grep -v '^$' || true
}

site_before=0 links_before=""
# The machine's own policy back in its place and this script's gone (also where a run that was
# killed before its end left them).
restore_policy() {
  if [ -f "$policy" ] && grep -qxF "$marker" "$policy"; then
    if [ -e "$saved_policy" ] || [ -L "$saved_policy" ]; then
      $SUDO mv -f "$saved_policy" "$policy"
    else
      $SUDO rm -f "$policy"
    fi
  elif [ ! -e "$policy" ] && { [ -e "$saved_policy" ] || [ -L "$saved_policy" ]; }; then
    $SUDO mv "$saved_policy" "$policy"
  fi
}

guard_begin() {
  if [ -e "$site" ] || [ -L "$site" ]; then site_before=1; fi
  links_before="$(enable_links)"
  restore_policy
  trap guard_end EXIT
  trap 'exit 130' INT TERM HUP
  if [ -e "$policy" ] || [ -L "$policy" ]; then $SUDO mv "$policy" "$saved_policy"; fi
  # Forbids every action on nginx; asks the machine's own policy, if it has one, about the rest.
  local written
  written="$(mktemp)"
  cat > "$written" <<EOF
#!/bin/sh
$marker
# (its nginx is not to be enabled or started); removed again when the install ends.
for arg in "\$@"; do
  case "\$arg" in nginx | nginx.service) exit 101 ;; esac
done
if [ -x "$saved_policy" ]; then exec "$saved_policy" "\$@"; fi
exit 0
EOF
  $SUDO install -m 0755 "$written" "$policy"
  rm -f "$written"
}

guard_end() {
  trap - EXIT
  local failed=0
  restore_policy || failed=1
  # The default site, when the install linked it.
  if [ "$site_before" = 0 ] && [ -L "$site" ] && [ "$(readlink "$site")" = /etc/nginx/sites-available/default ]; then
    $SUDO rm -f "$site" || failed=1
  fi
  # The service enabled at boot by the install: disabled the way an administrator disables it, so
  # that an upgrade keeps it so (SysV init keeps stop links; systemd's disable is remembered by
  # Debian's helper); a link that neither tool took away is removed.
  local added
  added="$(added_lines "$links_before" "$(enable_links)")"
  if [ -n "$added" ] && [ -e "$root/etc/init.d/nginx" ] && command -v update-rc.d > /dev/null; then
    $SUDO update-rc.d nginx disable > /dev/null 2>&1 || true
    added="$(added_lines "$links_before" "$(enable_links)")"
  fi
  if [ -n "$added" ] && command -v systemctl > /dev/null; then
    $SUDO systemctl ${root:+--root="$root"} --quiet disable nginx.service > /dev/null 2>&1 || true
    added="$(added_lines "$links_before" "$(enable_links)")"
  fi
  if [ -n "$added" ]; then
    while IFS= read -r link; do $SUDO rm -f "$link" || failed=1; done <<<"$added"
  fi
  if [ "$failed" = 1 ]; then
    echo "setup: could not put the system's nginx service back as it was (see $policy and $site)" >&2
  fi
}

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

if [ "$dry" = 1 ]; then
  echo "setup: packages: ${packages[*]}"
  echo "setup: missing: ${missing[*]+${missing[*]}}"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: would run: ${SUDO:+$SUDO }apt-get update -qq"
    echo "setup: would run: ${SUDO:+$SUDO }apt-get install -y -qq --no-install-recommends ${missing[*]}"
  fi
  if [ "$guard" = 1 ]; then
    echo "setup: would forbid nginx's starts during the install ($policy) and undo the links to its" \
         "default site and its start at boot that the install makes"
  fi
  if [ "$fuzz" = 1 ]; then echo "setup: would check that clang links a libFuzzer target"; fi
  if [ "$need_user" = 1 ]; then echo "setup: would make the system user $SERVICE_USER"; fi
  exit 0
fi

if [ ${#missing[@]} -eq 0 ]; then
  check_fuzzer
  make_user
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ "$guard" = 1 ]; then guard_begin; fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [ "$guard" = 1 ]; then guard_end; fi
check_fuzzer
make_user
