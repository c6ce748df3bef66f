#!/usr/bin/env bash
# Undo of a large copy against the copy itself: `vesk-cli rename --dest D --operation copy` of one
# 2 GiB OP-Atom file, then `vesk-cli undo D --to 0`, which compares the copy with its original
# byte for byte before deleting it. Every round starts with the page cache holding the source
# and no dirty pages; the undo follows at once (the copy is still in the cache, as it is when a
# user undoes a copy just made).
#   bench/undo_copy.sh BUILD [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: undo_copy.sh BUILD [ROUNDS]}" && pwd)
rounds=${2:-3}
cli="$build/vesk-cli"
work=$(mktemp -d "$build/bench-undo-copy.XXXXXX")
trap 'rm -rf "$work"' EXIT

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
settle() { rm -rf "$work/dest"; mkdir -p "$work/dest"; sync; cat "$file" >/dev/null; }

echo "file: $(awk -v b="$bytes" 'BEGIN { printf "%.2f GiB", b / 1073741824 }'), $(df -T "$work" | awk 'NR==2 { print $2 }')"
for ((r = 1; r <= rounds; r++)); do
  settle
  t0=$(now); "$cli" rename --dest "$work/dest" --operation copy "$src" >/dev/null; t1=$(now)
  "$cli" undo "$work/dest" --to 0 >"$work/undo.json"; t2=$(now)
  grep -q '"status":"RolledBack"' "$work/undo.json" || { echo "undo failed: $(cat "$work/undo.json")"; exit 1; }
  echo "round $r: copy $(minus "$t1" "$t0") s, undo $(minus "$t2" "$t1") s"
done
