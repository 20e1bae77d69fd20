#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (make fuzz) for a given time each and prints the
# executions of every target. A target whose corpus folder is empty first writes its seeds
# (made with the project's own writers). Findings (crash-*, leak-*, timeout-*, oom-* inputs) go to
# BUILD/fuzz-findings/TARGET/, the output of each run to BUILD/fuzz-logs/TARGET.log. A finding,
# once mended, is kept (minimised, named after what it shows) in fuzz/regressions/TARGET/: the
# replay test fuzz_replay_TARGET of the test build runs it again on every `make test`.
#
# usage: fuzz/run.sh BUILD SECONDS [TARGET...]     (TARGET without the fuzz_ prefix)
#        FUZZ_JOBS=N runs N targets at a time (default 1).
set -u

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh BUILD SECONDS [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
jobs=${FUZZ_JOBS:-1}

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && names+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz" >&2
  exit 2
fi

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
logs=$build/fuzz-logs
mkdir -p "$corpus" "$findings" "$logs"

run_one() {
  local name=$1 bin=$build/fuzz/fuzz_$1
  local tmp
  tmp=$(mktemp -d "$build/fuzz-tmp.$name.XXXXXX")
  mkdir -p "$corpus/$name" "$findings/$name"
  if [ -z "$(ls -A "$corpus/$name")" ]; then
    TMPDIR=$tmp "$bin" "--write-seeds=$corpus/$name" >"$logs/$name.log" 2>&1
  fi
  TMPDIR=$tmp ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$bin" "$corpus/$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/$name/" >>"$logs/$name.log" 2>&1
  echo $? >"$logs/$name.rc"
  rm -rf "$tmp"
}

running=0
for name in "${names[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "fuzz: no target fuzz_$name" >&2
    exit 2
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-24s %14s  %s\n' target executions result
for name in "${names[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' | tail -1)
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  if [ "$rc" = 0 ]; then
    result=ok
  else
    result="FINDING (see $logs/$name.log)"
    failed=1
  fi
  printf '%-24s %14s  %s\n' "$name" "${runs:-?}" "$result"
done
exit $failed
