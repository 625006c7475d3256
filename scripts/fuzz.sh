#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, leak detection on) in the sanitizer build
# build-asan/ and runs each one on its seed corpus for a while. Any crash, hang
# (a single input running over 10 s), leak or undefined behaviour fails the
# script; the input that found it is left in build-asan/fuzz/findings/<target>/.
# Usage: bash scripts/fuzz.sh [seconds per target] [targets running at once] [target...]
#   defaults: 30 s, half the processors (at least 1), every target.
# A long session on one target, e.g. one hour, corpus kept in build-asan/fuzz:
#   bash scripts/fuzz.sh 3600 1 vxs
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
par="${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
shift $(( $# > 2 ? 2 : $# )) || true
source scripts/sanitizer-env.sh
source scripts/stage-time.sh
configure_sanitizer_build
cmake --build build-asan -j "$(nproc)" --target fuzz_all
stage_done "fuzz build"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in tests/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
out=build-asan/fuzz
mkdir -p $out/findings $out/logs
# Runs one target: the committed seeds are read, new inputs go to a corpus
# folder in build-asan/fuzz (the repository stays as it is). The programs' console
# output (standard output) is dropped; reports come on standard error.
run_one() {
  local t=$1
  # Absolute paths: a target works in a scratch folder of its own.
  local corpus=$PWD/$out/corpus/$t findings=$PWD/$out/findings/$t log=$out/logs/$t.log
  mkdir -p "$corpus" "$findings"
  if build-asan/bin/fuzz_"$t" "$corpus" "$PWD/tests/fuzz/corpus/$t" -max_total_time="$secs" -timeout=10 \
      -rss_limit_mb=4096 -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 -close_fd_mask=1 \
      -artifact_prefix="$findings/" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz $t: FINDING, see $log and $findings/"
    grep -m3 -E 'ERROR|runtime error|SUMMARY' "$log" || true
    return 1
  fi
}
status=0
pids=()
names=()
for t in "${targets[@]}"; do
  [ -d "tests/fuzz/corpus/$t" ] || { echo "fuzz: no target $t"; exit 2; }
  run_one "$t" & pids+=($!); names+=("$t")
  if [ ${#pids[@]} -ge "$par" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
[ $status -eq 0 ] && echo "fuzz: ${#targets[@]} targets, no finding"
stage_done "fuzz runs"
exit $status
