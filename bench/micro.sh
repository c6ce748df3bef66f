#!/usr/bin/env bash
# The Google Benchmark programs of bench/micro: the register dictionary and per-file RegXML
# conversion, grouping/naming/plan/conflicts for 1k-100k files, and the plan view.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/step_limit.sh"
incomplete=0
for name in regxml_bench naming_bench analysis_view_bench; do
  bin="$build/bench/bench_$name"
  if [ ! -x "$bin" ]; then
    echo "micro: $bin is not built (needs Google Benchmark)"
    continue
  fi
  echo "-- $name"
  limited 1800 "bench_$name" env VESK_FIXTURES_DIR="${VESK_FIXTURES_DIR:-$build/fixtures}" "$bin" --benchmark_min_time=0.2 ||
    incomplete=1
done
exit $incomplete
