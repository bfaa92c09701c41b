#!/usr/bin/env bash
# The long fuzz run: each harness runs until it has executed RUNS inputs
# (10 million) or its coverage counter has not grown for IDLE seconds (an
# hour), whichever comes first, JOBS harnesses at a time at low priority.
# A sanitizer report, timeout or out-of-memory fails that harness and leaves
# the input in <build>/fuzz-work/<name>/artifacts, as in a short run.
# One line per harness goes to <build>/fuzz-long.txt:
#   name  result  executions  cov  ft  seconds
#   scripts/fuzz-long.sh <build> <jobs> [harness ...]
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-10000000}
IDLE=${IDLE:-3600}

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for h in "$build"/fuzz/fuzz_*; do names+=("$(basename "$h" | sed 's/^fuzz_//')"); done
fi

long_one() {
  # The run shares the machine at the lowest priority, so a unit's wall time
  # includes the time it waits for a CPU: the limit is wider than the short
  # run's 5 s, and still ends a real hang.
  local name=$1 work="$build/fuzz-work/$1" timeout=60
  case $name in surveycatalogues) timeout=120 ;; esac
  mkdir -p "$work/corpus" "$work/artifacts" "$src/fuzz/corpus/$name"
  local log="$work/long.log" start=$SECONDS
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$src/fuzz/lsan.supp":print_suppressions=0 \
    nice -n 19 "$build/fuzz/fuzz_$name" -runs="$RUNS" -timeout="$timeout" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$src/fuzz/corpus/$name" \
      >"$log" 2>&1 &
  local pid=$! cov=-1 grown=$SECONDS now reason=runs
  # libFuzzer prints its counters as it goes; an interrupt still prints the
  # final statistics, so an idle harness is stopped with SIGINT.
  while kill -0 "$pid" 2>/dev/null; do
    sleep 30
    now=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
    if [ -n "$now" ] && [ "$now" != "$cov" ]; then cov=$now; grown=$SECONDS; fi
    if [ $((SECONDS - grown)) -ge "$IDLE" ]; then reason=idle; kill -INT "$pid" 2>/dev/null || true; fi
  done
  local rc=0
  wait "$pid" || rc=$?
  # 72 is libFuzzer's exit code for an interrupted run.
  if [ "$rc" -ne 0 ] && ! { [ "$reason" = idle ] && [ "$rc" -eq 72 ]; }; then reason=FAILED; fi
  local runs ft
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$reason" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    $((SECONDS - start)) | tee -a "$build/fuzz-long.txt"
  [ "$reason" != FAILED ] || { tail -40 "$log"; return 1; }
}
export -f long_one
export build src RUNS IDLE

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'long_one {}'
