#!/usr/bin/env bash
# Runs every benchmark script in bench/ against the given build folder; results go to
# BUILD/bench-results/ and to standard output. Each script has a time limit (BENCH_SCRIPT_LIMIT
# seconds, 2 hours unless told) besides the limits of its own steps; the scripts that did not
# finish or failed are listed at the end, and make the exit status 1.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
limit=${BENCH_SCRIPT_LIMIT:-7200}
. "$here/step_limit.sh"
mkdir -p "$build/bench-results"
unfinished=()
failed=()
for script in "$here"/*.sh; do
  name=$(basename "$script" .sh)
  case $name in run_all | step_limit) continue ;; esac
  echo "== $name.sh"
  status=0
  limited "$limit" "$name.sh" "$script" "$build" | tee "$build/bench-results/$name.txt" || status=$?
  case $status in
    0) ;;
    124) unfinished+=("$name.sh") ;;
    *) failed+=("$name.sh (status $status)") ;;
  esac
done
[ ${#unfinished[@]} -eq 0 ] || echo "did not finish within $limit s: ${unfinished[*]}"
[ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
[ ${#unfinished[@]} -eq 0 ] && [ ${#failed[@]} -eq 0 ]
