#!/usr/bin/env bash
# The Analysis column with a job of 5,000 files, in Chromium through the loopback web host:
#  - the time from a keystroke in the Pattern input to the updated names in the page (the aim is
#    under 100 ms per keystroke), one key at a time and at the end of a quick burst;
#  - a Process run of the job (renames in place): how long the page's main thread is kept busy
#    by the progress (long tasks, the slowest patch, how late a 10 ms timer fires).
# The user-interface thread's own time per ProcessingProgress event and per keystroke is
# measured beside it by bench_analysis_view_bench. Measures only; asserts nothing.
#
# The files are hard links (or copies) of the ffmpeg-made fixture clips under distinct names,
# in a scratch folder inside the build folder.
#
#   bench/plan_keystroke.sh BUILD [FILES]
set -euo pipefail
build=$(cd "${1:?usage: plan_keystroke.sh BUILD [FILES]}" && pwd)
files=${2:-5000}
here=$(cd "$(dirname "$0")" && pwd)
webhost="$build/gui/vesk-webhost"
[ -x "$webhost" ] || { echo "plan_keystroke.sh: $webhost is not built" >&2; exit 1; }
[ -d "$build/fixtures/card10" ] || { echo "plan_keystroke.sh: $build/fixtures is not built" >&2; exit 1; }

work=$(mktemp -d "$build/bench-keystroke.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder="$work/CARD"
mkdir -p "$folder"
# Every fixture clip whose file names carry their track (several packages, video and audio),
# each copy under a hexadecimal identifier of its own so that "{uuid}" names never collide.
mapfile -t sources < <(for d in card10 two mixed/hires mixed/proxy dnxhr; do
  find "$build/fixtures/$d" -maxdepth 1 -name '*.mxf'; done | sort)
made=0
while [ "$made" -lt "$files" ]; do
  for src in "${sources[@]}"; do
    [ "$made" -lt "$files" ] || break
    name=$(basename "$src")
    target="$folder/${name%.*.mxf}.$(printf '%08X' $((0x10000000 + made))).mxf"
    ln "$src" "$target" 2>/dev/null || cp "$src" "$target"
    made=$((made + 1))
  done
done
echo "job: $files files (links or copies of ${#sources[@]} fixture files, $(ls "$folder" | sed 's/_[AV][0-9][0-9]\..*//' | sort -u | wc -l) packages)"

result=$(VESK_WEBHOST="$webhost" node "$here/plan_keystroke.mjs" "$folder" "$files")
node - "$result" <<'JS'
const r = JSON.parse(process.argv[2]);
const ms = (v) => `${Math.round(v)} ms`;
const sorted = (a) => [...a].sort((x, y) => x - y);
const median = (a) => { const s = sorted(a); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const morphed = r.single.map((k) => k.morphed);
const frame = r.single.map((k) => k.frame);
console.log(`drop to Ready: ${ms(r.readyMs)}`);
console.log(`keystroke to updated names (${r.single.length} keys, one at a time): median ${ms(median(morphed))}, max ${ms(Math.max(...morphed))}; to the next frame: median ${ms(median(frame))}, max ${ms(Math.max(...frame))}`);
console.log(`  per key (ms, to next frame): ${frame.map((v) => Math.round(v)).join(' ')}`);
console.log(`burst of ${r.burst.keys} keys at 40 ms: names settled ${ms(r.burst.settledMs)} after the last key`);
const lt = r.run.longTasks;
console.log(`process run (${r.files} renames in place): ${ms(r.runMs)}; page patches ${r.run.patches}, time in receive ${ms(r.run.receiveMs)} (slowest ${ms(r.run.maxReceiveMs)}); long tasks ${lt.length} (longest ${ms(lt.length ? Math.max(...lt) : 0)}); a 10 ms timer fired at most ${ms(r.run.maxTimerLateMs)} late`);
JS
bin="$build/bench/bench_analysis_view_bench"
if [ -x "$bin" ]; then
  echo "user-interface thread (bench_analysis_view_bench):"
  "$bin" --benchmark_counters_tabular=true
fi
