#!/usr/bin/env bash
# Copy throughput: `vesk-cli rename --dest D --operation copy` of one 2 GiB OP-Atom file into a
# destination on the same file system, against `cp --reflink=auto` in the same run. vesk-cli
# syncs each copy before it records it done, so cp is also measured followed by `sync FILE`.
# Every measurement starts with the page cache holding the source and no dirty pages.
#   bench/copy.sh BUILD [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: copy.sh BUILD [ROUNDS]}" && pwd)
rounds=${2:-3}
cli="$build/vesk-cli"
work=$(mktemp -d "$build/bench-copy.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A 2 GiB DNxHD 220x file: four seconds encoded once, then looped by stream copy.
src="$work/src"
mkdir -p "$src"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=1920x1080:rate=25 -t 4 \
  -c:v dnxhd -b:v 185M -pix_fmt yuv422p10 -f mxf_opatom "$work/seg.mxf"
ffmpeg -y -hide_banner -loglevel error -stream_loop 23 -i "$work/seg.mxf" -c copy \
  -metadata material_package_name=BENCH_CAMA_0101_120000 -metadata creation_time=2024-03-14T10:22:33Z \
  -timecode 10:00:00:00 -f mxf_opatom "$src/BENCHV01.0A1B2C3D.mxf"
rm "$work/seg.mxf"
file="$src/BENCHV01.0A1B2C3D.mxf"
bytes=$(stat -c %s "$file")

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
settle() { rm -rf "$work/dest"; mkdir -p "$work/dest"; sync; cat "$file" >/dev/null; }
report() { awk -v b="$bytes" -v s="$2" -v n="$1" 'BEGIN { printf "%-22s %7.3f s  %8.1f MiB/s\n", n, s, b / s / 1048576 }'; }

echo "file: $(awk -v b="$bytes" 'BEGIN { printf "%.2f GiB", b / 1073741824 }'), $(df -T "$work" | awk 'NR==2 { print $2 }') at $work"
best_vesk=999999 best_cp=999999 best_cp_sync=999999
for ((r = 1; r <= rounds; r++)); do
  settle
  t0=$(now); "$cli" rename --dest "$work/dest" --operation copy "$src" >/dev/null; t1=$(now)
  v=$(minus "$t1" "$t0"); report "vesk-cli copy #$r" "$v"
  settle
  t0=$(now); cp --reflink=auto "$file" "$work/dest/copy.mxf"; t1=$(now); sync "$work/dest/copy.mxf"; t2=$(now)
  c=$(minus "$t1" "$t0"); cs=$(minus "$t2" "$t0")
  report "cp #$r" "$c"
  report "cp + sync FILE #$r" "$cs"
  best_vesk=$(least "$v" "$best_vesk")
  best_cp=$(least "$c" "$best_cp")
  best_cp_sync=$(least "$cs" "$best_cp_sync")
done
echo "best of $rounds:"
report "vesk-cli copy" "$best_vesk"
report "cp --reflink=auto" "$best_cp"
report "cp + sync FILE" "$best_cp_sync"
awk -v v="$best_vesk" -v c="$best_cp" -v s="$best_cp_sync" \
  'BEGIN { printf "vesk/cp throughput: %.3f   vesk/(cp+sync) throughput: %.3f   (target >= 0.95)\n", c / v, s / v }'
