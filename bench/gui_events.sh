#!/usr/bin/env bash
# The user-interface event loop under 10,000 progress events of one job: events applied per
# second of user-interface time and renders per second (at most one per frame is the aim).
# Measures only; see bench/micro/gui_events_bench.cpp for what each counter means.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/step_limit.sh"
bin="$build/bench/bench_gui_events_bench"
if [ ! -x "$bin" ]; then
  echo "gui_events: $bin is not built (needs Google Benchmark and the GUI)"
  exit 0
fi
limited 1800 "$(basename "$bin")" "$bin" --benchmark_counters_tabular=true
