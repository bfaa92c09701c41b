#!/usr/bin/env bash
# Runs every harness of a fuzz build for SECONDS each, JOBS at a time, from
# its committed corpus (fuzz/corpus/<name>, read only) and a work corpus of
# its own under <build>/fuzz-work/<name>. Any sanitizer report, timeout or
# out-of-memory fails the run; the input that caused it is left in
# <build>/fuzz-work/<name>/artifacts and the end of the log is shown.
#   scripts/fuzz-run.sh <build> <seconds> <jobs> [harness ...]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
shift 3
src=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for h in "$build"/fuzz/fuzz_*; do names+=("$(basename "$h" | sed 's/^fuzz_//')"); done
fi

run_one() {
  local name=$1 work="$build/fuzz-work/$1" timeout=5
  # A catalogue load repaints its status window a few hundred times, which on
  # a busy machine takes seconds per input.
  case $name in surveycatalogues) timeout=25 ;; esac
  mkdir -p "$work/corpus" "$work/artifacts" "$src/fuzz/corpus/$name"
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1 \
     LSAN_OPTIONS=suppressions="$src/fuzz/lsan.supp":print_suppressions=0 \
     "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/" "$work/corpus" "$src/fuzz/corpus/$name" >"$work/log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') runs," \
         "cov $(grep -oE 'cov: [0-9]+' "$work/log" | tail -1 | awk '{print $2}')"
  else
    echo "fuzz_$name: FAILED (log $work/log)"
    tail -40 "$work/log"
    return 1
  fi
}
export -f run_one
export build seconds src

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
