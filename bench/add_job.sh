#!/usr/bin/env bash
# Adding a job whose folder holds a large rollback file: the window's thread's part (the read is
# handed to a thread) beside the read itself, and the project prompt's media signature of a
# finished analysis. Measures only; see bench/micro/add_job_bench.cpp.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/step_limit.sh"
bin="$build/bench/bench_add_job_bench"
if [ ! -x "$bin" ]; then
  echo "add_job: $bin is not built (needs Google Benchmark and the GUI)"
  exit 0
fi
limited 1800 "$(basename "$bin")" "$bin" --benchmark_min_time=0.5
