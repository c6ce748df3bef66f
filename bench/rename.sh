#!/usr/bin/env bash
# In-place rename of OP-Atom files with `vesk-cli rename`: folders of 50 two-file audio clips
# (100 files each; 10,000 files in 100 folders unless told). Reported per round: the whole
# command, `vesk-cli plan` on the same folders (the reading and planning part), their
# difference (execution: journal written before and after, the renames, verification), the
# undo of the run, and the time per file of the rename. Beside them, in the same round, the
# floor (bench_rename_floor: rename() of the same files to the same names, one fsync per folder,
# and the same back), and, with BEFORE=path/to/another/vesk-cli, that binary's rename and undo.
#   [BEFORE=CLI] bench/rename.sh BUILD [ROUNDS] [FOLDER] [FILES]
# FOLDER is where the media goes (default: the build folder): a mounted exFAT, FAT32 or NTFS
# drive or a network share measures the rename there. The clips are made on the build's disk
# and copied into FOLDER.
set -euo pipefail
build=$(cd "${1:?usage: rename.sh BUILD [ROUNDS] [FOLDER] [FILES]}" && pwd)
rounds=${2:-3}
place=$(cd "${3:-$build}" && pwd)
files=${4:-10000}
folders=$(( (files + 99) / 100 ))
cli="$build/vesk-cli"
floor="$build/bench/bench_rename_floor"
before=${BEFORE:-}
here=$(cd "$(dirname "$0")" && pwd)
made=$(mktemp -d "$build/bench-rename-clips.XXXXXX")
work=$(mktemp -d "$place/bench-rename.XXXXXX")
trap 'rm -rf "$work" "$made"' EXIT

clips="$made/clips"
for ((p = 0; p < 50; p++)); do
  "$here/../tests/fixtures/make_media.sh" -V -a 2 -l 0.04 "$clips" "BENCH_CAM$(printf %02d $p)_0101_120000" "C$(printf %02d $p)_"
done
root="$work/root"
for ((f = 0; f < folders; f++)); do mkdir -p "$root/card$f"; cp "$clips"/*.mxf "$root/card$f/"; done
count=$(find "$root" -name '*.mxf' | wc -l)

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
echo "files: $count in $folders folders, $(df -T "$work" | awk 'NR==2 { print $2 }') at $place"
"$cli" plan "$root" >/dev/null  # warm the page cache
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }
# One rename and undo by the CLI given; prints "plan execution undo journal-bytes".
measure() {
  local t0 t1 t2 t3 bytes
  t0=$(now); "$1" plan "$root" >/dev/null; t1=$(now)
  "$1" rename "$root" >"$work/report.json"; t2=$(now)
  "$1" undo "$root" --to 0 >/dev/null; t3=$(now)
  bytes=$(stat -c %s "$root/rollback.vesk")
  rm "$root/rollback.vesk"
  echo "$(minus "$t1" "$t0") $(minus "$t2" "$t1") $(minus "$t3" "$t2") $bytes"
}
for ((r = 1; r <= rounds; r++)); do
  read -r plan whole undo bytes < <(measure "$cli")
  execution=$(minus "$whole" "$plan")
  per_file=$(awk -v t="$whole" -v n="$count" 'BEGIN { printf "%.2f", t * 1000 / n }')
  echo "round $r: rename ${whole} s (plan ${plan} s, execution + journal ${execution} s; ${per_file} ms per file), undo ${undo} s, journal ${bytes} bytes"
  if [ -x "$floor" ]; then
    jq -r '.succeeded[] | "\(.source)\t\(.target)"' "$work/report.json" >"$work/pairs.tsv"
    f0=$(now); "$floor" <"$work/pairs.tsv"; f1=$(now); "$floor" -r <"$work/pairs.tsv"; f2=$(now)
    forward=$(minus "$f1" "$f0") backward=$(minus "$f2" "$f1")
    echo "  floor: rename ${forward} s, back ${backward} s; execution + journal $(ratio "$execution" "$forward") the floor, undo $(ratio "$undo" "$backward")"
  fi
  if [ -n "$before" ]; then
    read -r b_plan b_whole b_undo b_bytes < <(measure "$before")
    b_execution=$(minus "$b_whole" "$b_plan")
    echo "  before: rename ${b_whole} s (plan ${b_plan} s, execution + journal ${b_execution} s), undo ${b_undo} s, journal ${b_bytes} bytes"
  fi
done
[ "$count" -eq 10000 ] && echo "target: rename under 2 s including the journal"
exit 0
