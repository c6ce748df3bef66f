#!/usr/bin/env bash
# Drop to Ready: the time from dropping a folder of 2,000 files on the page (the application in
# the loopback web host, driven in Chromium) until its job's chip reads "Ready", beside the same
# folder's `vesk-cli analyze`. The files are copies of one fixture clip under distinct names.
# Measures only; asserts nothing.
#
#   bench/drop_to_ready.sh BUILD [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: drop_to_ready.sh BUILD [RUNS]}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
files=2000

for tool in "$build/vesk-cli" "$build/gui/vesk-webhost"; do
  [ -x "$tool" ] || { echo "drop_to_ready.sh: $tool is not built" >&2; exit 1; }
done

# Inside the build folder, so the copies can be hard links to the fixture (same file system).
work=$(mktemp -d "$build/bench-drop.XXXXXX")
trap 'rm -rf "$work"' EXIT
clip="$build/fixtures/card"
if [ ! -d "$clip" ]; then
  clip="$work/clip"
  "$root/tests/fixtures/make_media.sh" -t 10:22:33:00 "$clip" "A001_C003_0314_10h22m33s" "A001C003_"
fi
folder="$work/CARD_2000"
mkdir -p "$folder"
# BASE + track + "." + 8 hex digits + ".mxf": a new hex identifier per copy keeps the names apart.
mapfile -t sources < <(find "$clip" -maxdepth 1 -name '*.mxf' | sort)
made=0 copy=0
while [ "$made" -lt "$files" ]; do
  for src in "${sources[@]}"; do
    [ "$made" -lt "$files" ] || break
    name=$(basename "$src")
    target="$folder/${name%.*.mxf}.$(printf '%08X' $((0x10000000 + copy))).mxf"
    ln "$src" "$target" 2>/dev/null || cp "$src" "$target"
    made=$((made + 1))
  done
  copy=$((copy + 1))
done
echo "folder: $files files (hard links or copies of the $(basename "$clip") clip), $runs runs after one warm-up each"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# vesk-cli analyze: the same analysis without a user interface.
"$build/vesk-cli" analyze "$folder" >/dev/null
cli_times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$build/vesk-cli" analyze "$folder" >/dev/null
  cli_times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
echo "vesk-cli analyze:        median ${cli_median} ms  (runs: ${cli_times[*]} ms)"

# Drop to Ready in the browser.
results=$(VESK_WEBHOST="$build/gui/vesk-webhost" node "$here/drop_to_ready.mjs" "$folder" "$runs")
drop_times=$(node -e 'for (const r of JSON.parse(process.argv[1])) console.log(Math.round(r.ms))' "$results")
patches=$(node -e 'console.log(JSON.parse(process.argv[1]).map((r) => r.patches).join(" "))' "$results")
drop_median=$(median <<<"$drop_times")
echo "drop to Ready (browser): median ${drop_median} ms  (runs: $(tr '\n' ' ' <<<"$drop_times")ms; page patches per run: $patches)"
awk -v d="$drop_median" -v c="$cli_median" 'BEGIN { if (c > 0) printf "ratio drop/cli: %.2f\n", d / c }'
