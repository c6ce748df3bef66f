#!/usr/bin/env bash
# The window's events while another process holds the project database: how long each keeps
# the user-interface thread, with every database step on that thread (arg 0) and with the
# application's database worker as the hosts start it (arg 1). Takes about 30 seconds (the
# busy waits of arg 0). Measures only; see bench/micro/locked_database_bench.cpp.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/step_limit.sh"
bin="$build/bench/bench_locked_database_bench"
if [ ! -x "$bin" ]; then
  echo "locked_database: $bin is not built (needs Google Benchmark and the GUI)"
  exit 0
fi
limited 1800 "$(basename "$bin")" "$bin" --benchmark_counters_tabular=true
