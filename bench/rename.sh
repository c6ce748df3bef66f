#!/usr/bin/env bash
# In-place rename of 10,000 OP-Atom files with `vesk-cli rename`: 100 folders of 50 two-file
# audio clips. Reported per round: the whole command, `vesk-cli plan` on the same folders (the
# reading and planning part), their difference (execution: journal written before and after,
# the renames, verification), and the undo of the run.
#   bench/rename.sh BUILD [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: rename.sh BUILD [ROUNDS]}" && pwd)
rounds=${2:-3}
cli="$build/vesk-cli"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$build/bench-rename.XXXXXX")
trap 'rm -rf "$work"' EXIT

clips="$work/clips"
for ((p = 0; p < 50; p++)); do
  "$here/../tests/fixtures/make_media.sh" -V -a 2 -l 0.04 "$clips" "BENCH_CAM$(printf %02d $p)_0101_120000" "C$(printf %02d $p)_"
done
root="$work/root"
for ((f = 0; f < 100; f++)); do mkdir -p "$root/card$f"; cp "$clips"/*.mxf "$root/card$f/"; done
count=$(find "$root" -name '*.mxf' | wc -l)

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
echo "files: $count in 100 folders, $(df -T "$work" | awk 'NR==2 { print $2 }')"
"$cli" plan "$root" >/dev/null  # warm the page cache
for ((r = 1; r <= rounds; r++)); do
  t0=$(now); "$cli" plan "$root" >/dev/null; t1=$(now)
  "$cli" rename "$root" >"$work/report.json"; t2=$(now)
  "$cli" undo "$root" --to 0 >/dev/null; t3=$(now)
  plan=$(minus "$t1" "$t0") whole=$(minus "$t2" "$t1") undo=$(minus "$t3" "$t2")
  echo "round $r: rename ${whole} s (plan ${plan} s, execution + journal $(minus "$whole" "$plan") s), undo ${undo} s, journal $(stat -c %s "$root/rollback.vesk") bytes"
  rm "$root/rollback.vesk"
done
echo "target: rename under 2 s including the journal"
