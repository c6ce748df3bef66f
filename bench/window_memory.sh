#!/usr/bin/env bash
# The desktop window's web process with a job of many files (50,000 unless told): `vesk FOLDER`
# on a private Xvfb display, the WebKitWebProcess's RSS and PSS (from /proc) when the window
# first shows the job, at Ready, 3 s later, and after 500 mouse-wheel steps down the Analysis
# list. The files are hard links (or copies) of the fixture clips, as in plan_keystroke.sh.
# Measures only; asserts nothing.
#
#   bench/window_memory.sh BUILD [FILES]
set -euo pipefail
build=$(cd "${1:?usage: window_memory.sh BUILD [FILES]}" && pwd)
files=${2:-50000}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/gui/vesk" ] || { echo "window_memory.sh: $build/gui/vesk is not built" >&2; exit 1; }
for tool in Xvfb dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || { echo "window_memory.sh: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done

. "$here/step_limit.sh"
work=$(mktemp -d "$build/bench-window.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <(for d in card10 two mixed/hires mixed/proxy dnxhr; do
  find "$build/fixtures/$d" -maxdepth 1 -name '*.mxf'; done | sort)
limited 600 "linking $files files" node "$here/link_folder.mjs" per-file "$work/CARD" "$files" "${sources[@]}"
# The driver waits for each state of the window with limits of its own; this one holds should it hang.
result=$(limited 1800 "the desktop window with $files files" node "$here/window_memory.mjs" "$build/gui/vesk" "$work/CARD")
node --input-type=module - "$result" "$files" <<'JS'
const r = JSON.parse(process.argv[2]);
const line = (label, m) => `${label}: RSS ${Math.round(m.rssMiB)} MiB, PSS ${Math.round(m.pssMiB)} MiB (peak RSS so far ${Math.round(m.hwmMiB)} MiB)`;
console.log(`desktop window, ${process.argv[3]} files: WebKitWebProcess`);
for (const [label, key] of [['job shown', 'shown'], ['Ready', 'ready'], ['3 s later', 'settled'], ['after scrolling the list', 'scrolled']]) {
  console.log(`  ${line(label, r.memory[key])}`);
}
JS
