#!/usr/bin/env bash
# Runs every benchmark script in bench/ against the given build folder; results go to
# BUILD/bench-results/ and to standard output.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/bench-results"
for script in "$here"/*.sh; do
  [ "$(basename "$script")" = run_all.sh ] && continue
  echo "== $(basename "$script")"
  "$script" "$build" | tee "$build/bench-results/$(basename "$script" .sh).txt"
done
