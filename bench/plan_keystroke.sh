#!/usr/bin/env bash
# The Analysis column with a job of many files (5,000 unless told), in Chromium and in WebKitGTK
# (the desktop window's engine, driven by WebKitWebDriver on a private Xvfb display), both through
# the loopback web host, one after the other in the same run:
#  - the time from a keystroke in the Pattern input to the updated names in the page, one key at
#    a time and at the end of a quick burst, split into the time until the patch arrives (the
#    application and the socket) and the page's own share (parse + morph, layout, next frame);
#  - how free the page's main thread stays during drop → Ready, the keystrokes, a jump to the
#    last row and a Process run (long tasks where the engine reports them, how late a 10 ms
#    timer fires, the largest gap between animation frames);
#  - the renderer process's memory (RSS and PSS from /proc) after each step.
# The user-interface thread's own time per keystroke is measured beside it by
# bench_analysis_view_bench. Measures only; asserts nothing.
#
# The files are hard links (or copies) of the ffmpeg-made fixture clips under distinct names,
# in a scratch folder inside the build folder, made afresh for each engine (Process renames them)
# and left still for 6 s before the drop, as a card copied a little earlier would be.
#
#   bench/plan_keystroke.sh BUILD [FILES] [ENGINE...]      ENGINE: chromium, webkit (default: both)
set -euo pipefail
build=$(cd "${1:?usage: plan_keystroke.sh BUILD [FILES] [ENGINE...]}" && pwd)
files=${2:-5000}
shift $(( $# >= 2 ? 2 : $# ))
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium webkit)
here=$(cd "$(dirname "$0")" && pwd)
webhost="$build/gui/vesk-webhost"
[ -x "$webhost" ] || { echo "plan_keystroke.sh: $webhost is not built" >&2; exit 1; }
[ -d "$build/fixtures/card10" ] || { echo "plan_keystroke.sh: $build/fixtures is not built" >&2; exit 1; }

work=$(mktemp -d "$build/bench-keystroke.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Every fixture clip whose file names carry their track (several packages, video and audio),
# each link under a hexadecimal identifier of its own so that "{uuid}" names never collide.
mapfile -t sources < <(for d in card10 two mixed/hires mixed/proxy dnxhr; do
  find "$build/fixtures/$d" -maxdepth 1 -name '*.mxf'; done | sort)
packages=$(printf '%s\n' "${sources[@]##*/}" | sed 's/_[AV][0-9][0-9]\..*//' | sort -u | wc -l)
echo "job: $files files (links or copies of ${#sources[@]} fixture files, $packages packages)"

# Each engine's run has its own step limits (plan_keystroke.mjs) and, should the driver itself
# hang, one for the whole run.
. "$here/step_limit.sh"
run_limit=$((1800 + files / 20))
results=()
incomplete=0
for engine in "${engines[@]}"; do
  rm -rf "$work/CARD"
  limited 600 "linking $files files" node "$here/link_folder.mjs" per-file "$work/CARD" "$files" "${sources[@]}" || {
    incomplete=1
    continue
  }
  status=0
  result=$(limited "$run_limit" "$engine, $files files" env VESK_WEBHOST="$webhost" \
    node "$here/plan_keystroke.mjs" "$work/CARD" "$files" "$engine") || status=$?
  [ $status -eq 0 ] || incomplete=1
  if [ -n "$result" ]; then
    results+=("$result")
  elif [ $status -eq 124 ]; then
    results+=("{\"engine\":\"$engine\",\"files\":$files,\"unfinished\":\"the whole run did not finish within $run_limit s\"}")
  fi
done
[ ${#results[@]} -eq 0 ] || node "$here/plan_keystroke_report.mjs" "${results[@]}"

bin="$build/bench/bench_analysis_view_bench"
if [ -x "$bin" ]; then
  echo "user-interface thread (bench_analysis_view_bench):"
  limited 1800 "bench_analysis_view_bench" "$bin" --benchmark_counters_tabular=true || incomplete=1
fi
exit $incomplete
