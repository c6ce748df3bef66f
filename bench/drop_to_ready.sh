#!/usr/bin/env bash
# Drop to Ready: the time from dropping a folder of FILES files (2,000 unless told) on the page
# (the application in the loopback web host) until its job's chip reads "Ready", beside the same
# folder's `vesk-cli analyze` run just before each drop, and their ratio. In Chromium unless other
# engines are named (webkit: WebKitGTK, the desktop window's engine). The files are hard links
# (or copies) of one fixture clip under distinct names. Measures only; asserts nothing.
#
#   bench/drop_to_ready.sh BUILD [FILES] [RUNS] [ENGINE...]
set -euo pipefail
build=$(cd "${1:?usage: drop_to_ready.sh BUILD [FILES] [RUNS] [ENGINE...]}" && pwd)
files=${2:-2000}
runs=${3:-5}
shift $(( $# >= 3 ? 3 : $# ))
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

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
folder="$work/CARD_$files"
mapfile -t sources < <(find "$clip" -maxdepth 1 -name '*.mxf' | sort)
node "$here/link_folder.mjs" per-copy "$folder" "$files" "${sources[@]}"
echo "folder: $files files (hard links or copies of the $(basename "$clip") clip), $runs rounds after one warm-up, each round vesk-cli analyze then the drop"

. "$here/step_limit.sh"
incomplete=0
for engine in "${engines[@]}"; do
  # Each drop and each step in the page has its own limit (engines.mjs); this one holds should
  # the driver itself hang.
  result=$(limited $((1800 + runs * files / 100)) "$engine, $runs drops of $files files" env VESK_WEBHOST="$build/gui/vesk-webhost" \
    node "$here/drop_to_ready.mjs" "$folder" "$runs" "$engine" "$build/vesk-cli") || {
    echo "== $engine: not measured (the run did not finish or failed)"
    incomplete=1
    continue
  }
  BENCH_ENGINES="$here/engines.mjs" node --input-type=module - "$result" <<'JS'
const { median, ms, watchLine } = await import(process.env.BENCH_ENGINES);
const r = JSON.parse(process.argv[2]);
const list = (field) => r.rounds.map((x) => Math.round(x[field])).join(' ');
const cli = median(r.rounds.map((x) => x.cliMs));
const drop = median(r.rounds.map((x) => x.ms));
console.log(`== ${r.engine}`);
console.log(`vesk-cli analyze:  median ${ms(cli)}  (runs: ${list('cliMs')} ms)`);
console.log(`drop to Ready:     median ${ms(drop)}  (runs: ${list('ms')} ms)`);
console.log(`ratio drop/cli:    ${(drop / cli).toFixed(2)} (per round: ${r.rounds.map((x) => (x.ms / x.cliMs).toFixed(2)).join(' ')})`);
console.log(`  page's share (parse + morph of every patch): median ${ms(median(r.rounds.map((x) => x.pageMs)))}; patches per drop: ${list('patches')}; first patch after ${ms(median(r.rounds.map((x) => x.firstPatchMs)))}`);
const read = r.rounds.filter((x) => x.allReadMs !== null);
if (read.length) console.log(`  "Analyzing N/N" (every header read) shown after: median ${ms(median(read.map((x) => x.allReadMs)))}; from there to Ready: median ${ms(median(read.map((x) => x.ms - x.allReadMs)))} (${read.length} of ${r.rounds.length} rounds showed it)`);
// The worst of every round.
const watches = r.rounds.map((x) => x.watch);
const worst = (field) => Math.max(...watches.map((w) => w[field]));
console.log(`  main thread during the drops: ${watchLine({
  longTasks: watches[0].longTasks === null ? null : watches.reduce((n, w) => n + w.longTasks, 0),
  longestTaskMs: watches[0].longTasks === null ? null : worst('longestTaskMs'),
  maxTimerLateMs: worst('maxTimerLateMs'),
  maxFrameGapMs: worst('maxFrameGapMs'),
})}`);
JS
done
exit $incomplete
