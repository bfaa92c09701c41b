#!/usr/bin/env bash
# Ours and the peers (numpy, scipy, astropy) side by side in one run; prints
# the ratio table the README's Performance section holds.
#   scripts/perf-vs-peers.sh [build-dir]
# One-core figures run ours with KORVANE_THREADS=1; the peers are
# single-threaded for these operations.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
json() { "$@" --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null; }

KORVANE_THREADS=1 json "$build/bench/bench_kor32fp" \
  --benchmark_filter='^BM_(memcpy_plane|memcpy_same_traffic_as_two_planes|fpAddArrays|fpMultConst|fpDivArrays|fpConvolveWithKernal_vs_scipy_le1x/[0-9]+|fpQSort_plane_vs_numpy_le1p5x/[0-9]+)(/real_time)?$' \
  >"$out/one-core.json"
json "$build/bench/bench_kor32fp" --benchmark_filter='^BM_fpQSort_plane_vs_numpy_le1p5x/[0-9]+(/real_time)?$' >"$out/all-cores.json"
json "$build/bench/bench_document" --benchmark_filter='^BM_DisplayImage(Grey|Colour)(/real_time)?$' >"$out/display.json"
json "$build/bench/bench_fileio" --benchmark_filter='^BM_save_bitpix(16|_minus32)(/real_time)?$' >"$out/fits.json"
/usr/bin/python3 "$here/scripts/perf-vs-peers.py" "$out"
