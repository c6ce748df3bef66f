#!/usr/bin/env bash
# Smoke test of file drops on the real desktop binary: a folder dragged from another X client
# (a small GTK drag source offering text/uri-list, as file managers do) is refused outside the
# drop zone and becomes a job when dropped on it. A job that reached Ready shows the accent
# colour (#2f7e89) on its card below the drop zone, which is what the screenshots are checked for.
#
#   desktop_drop_smoke.sh VESK_BINARY DRAG_SOURCE FIXTURES_DIR ARTIFACT_DIR
# Exit status 77 (skipped) only when Xvfb is not installed.
set -euo pipefail
app=${1:?usage: desktop_drop_smoke.sh VESK_BINARY DRAG_SOURCE FIXTURES_DIR ARTIFACT_DIR}
drag_source=${2:?}
fixtures=$(cd "${3:?}" && pwd)  # file URIs need absolute paths
artifacts=${4:?}
source "$(dirname "$0")/xvfb_session.sh"

require_xvfb xwininfo xdotool import convert
start_xvfb
start_vesk "$app"
wait_for_window "Quorel | Vesk"
mkdir -p "$artifacts"
wait_until_drawn "$work/start.png" 64 || fail "the window stayed blank"

"$drag_source" 1600 100 "$fixtures/card" >"$work/drag.log" 2>&1 &
drag_pid=$!
started_pids+=("$drag_pid")
app_window=$window
wait_for_window "vesk smoke drag source" "$drag_pid"
# Listed is not yet ready for input: wait until the window is mapped, then let it settle.
for _ in $(seq 50); do
  xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  sleep 0.1
done
sleep 0.5
window=$app_window

# Pixels of the accent colour in the Jobs column below the drop zone, where job cards appear.
# After the first analysis in the default project a dialog may be open; its overlay (black at
# 65 %) turns the accent into #102c30, which counts as well.
accent_pixels() {
  import -window root "$1" 2>/dev/null
  local colour total=0 n
  for colour in '#2f7e89' '#102c30'; do
    n=$(convert "$1" -crop 270x200+20+245 +repage -fuzz 4% -fill black +opaque "$colour" \
      -fill white -opaque "$colour" -format '%[fx:round(mean*w*h)]' info:)
    total=$((total + n))
  done
  echo "$total"
}

# Press on the drag source, move over the window in steps (the drag protocol needs motion),
# release at (x, y) in window coordinates; the application window sits at the screen's origin.
drag_to() {
  local x=$1 y=$2 step
  xdotool mousemove 1700 200 mousedown 1
  sleep 0.3
  for step in 1690 1670 1600 1400 1100 800 500 300; do
    xdotool mousemove "$step" "$y"
    sleep 0.15
  done
  xdotool mousemove "$x" "$y"
  sleep 0.5
  xdotool mouseup 1
}

[ "$(accent_pixels "$work/before.png")" -eq 0 ] || fail "accent colour below the drop zone before any drop"

# Dropped over the Analysis column: refused, no job.
drag_to 700 500
sleep 2
outside=$(accent_pixels "$artifacts/smoke-drop-outside.png")
[ "$outside" -eq 0 ] || fail "a drop outside the drop zone made a job ($outside accent pixels)"

# Dropped on the drop zone (Jobs column, top): one job that becomes Ready.
drag_to 160 175
inside=0
for _ in $(seq 40); do
  inside=$(accent_pixels "$artifacts/smoke-drop-inside.png")
  [ "$inside" -gt 50 ] && break
  sleep 0.25
done
echo "accent pixels below the drop zone: outside drop $outside, drop zone drop $inside"
[ "$inside" -gt 50 ] || fail "a drop on the drop zone made no ready job (screenshot $artifacts/smoke-drop-inside.png)"
kill -0 "$app_pid" 2>/dev/null || fail "vesk exited after the drop"
echo "PASS"
