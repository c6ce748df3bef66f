#!/usr/bin/env bash
# The parts of a verified offload that exist so far, against the manual way: one large file
# copied with `cp` + `sync FILE` (the copy a verified offload adds its work to), then checked
# with `xxhsum` after dropping the copy's cached pages (`dd iflag=nocache`). Beside them: what
# hashing costs in memory per format, and Vesk reading the same copy back from the drive
# (O_DIRECT, and dropped pages + plain read) while hashing it. The hashing share is the time to
# hash the file's bytes with xxh64 over the time of cp + sync.
#   bench/offload.sh BUILD [GIB]
set -euo pipefail
build=$(cd "${1:?usage: offload.sh BUILD [GIB]}" && pwd)
gib=${2:-2}
bench="$build/bench/bench_offload_bench"
if [ ! -x "$bench" ]; then
  echo "offload: $bench is not built (needs Google Benchmark)"
  exit 0
fi
work=$(mktemp -d "$build/bench-offload.XXXXXX")
trap 'rm -rf "$work"' EXIT

file="$work/A001C003_240314_R1AB.V01.DF338FB9.mxf"
head -c $((gib << 30)) /dev/urandom >"$file"
sync "$file"
bytes=$(stat -c %s "$file")
now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
report() { awk -v b="$bytes" -v s="$2" -v n="$1" 'BEGIN { printf "%-34s %7.3f s  %8.1f MiB/s\n", n, s, b / s / 1048576 }'; }
drop() { dd if="$1" iflag=nocache count=0 status=none; }

echo "file: $gib GiB of random bytes, $(df -T "$work" | awk 'NR==2 { print $2 }') at $work"
mkdir "$work/dest"
cat "$file" >/dev/null
t0=$(now); cp "$file" "$work/dest/copy.mxf"; sync "$work/dest/copy.mxf"; t1=$(now)
copy_time=$(minus "$t1" "$t0"); report "cp + sync FILE" "$copy_time"
drop "$work/dest/copy.mxf"
t0=$(now); xxhsum -H1 "$work/dest/copy.mxf" >/dev/null 2>&1; t1=$(now)
report "xxhsum -H1 after dropping pages" "$(minus "$t1" "$t0")"

. "$(dirname "$0")/step_limit.sh"
limited 1800 "bench_offload_bench" env VESK_BENCH_FILE="$work/dest/copy.mxf" "$bench" --benchmark_format=console \
  2>/dev/null | tee "$work/micro.txt"
# The hash's cost per byte from the in-memory figure, over the copy's time per byte.
awk -v copy="$copy_time" -v b="$bytes" '
  /^hash_in_memory\/xxh64/ && match($0, /bytes_per_second=[0-9.]+[kMG]/) {
    text = substr($0, RSTART + 17, RLENGTH - 17); v = text + 0
    unit = substr(text, length(text)); v *= (unit == "G" ? 1024 : unit == "k" ? 1 / 1024 : 1)
    printf "xxh64 while streaming: %.1f%% of cp + sync (target <= 5%%)\n", 100 * (b / 1048576 / v) / copy
  }' "$work/micro.txt"
