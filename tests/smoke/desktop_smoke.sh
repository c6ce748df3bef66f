#!/usr/bin/env bash
# Smoke test of the real desktop binary: under a private Xvfb server it must open a window titled
# "Quorel | Vesk" of at least 1100 x 700 that asks the window manager for that minimum size, and
# whose screenshot is not blank. The screenshot is kept as a test artefact.
#
#   desktop_smoke.sh VESK_BINARY ARTIFACT_DIR
# Exit status 77 (skipped) only when Xvfb is not installed.
set -euo pipefail
app=${1:?usage: desktop_smoke.sh VESK_BINARY ARTIFACT_DIR}
artifacts=${2:?usage: desktop_smoke.sh VESK_BINARY ARTIFACT_DIR}
title="Quorel | Vesk"

if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: Xvfb is not installed; the desktop smoke test needs a virtual X server (apt-get install xvfb)"
  exit 77
fi
for tool in xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (x11-utils, imagemagick)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-smoke.XXXXXX")
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/app.log" ] && { echo "--- vesk output:"; cat "$work/app.log"; }
  exit 1
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# A user of its own: no settings or project database of the machine's user are touched.
mkdir -p "$work/home"
HOME="$work/home" VESK_MEMORY_DB="$work/home/vesk.db" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

window="" geometry=""
for _ in $(seq 300); do
  line=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print; exit }')
  if [ -n "$line" ]; then
    window=$(awk '{ print $1 }' <<<"$line")
    geometry=$(grep -oE '[0-9]+x[0-9]+\+' <<<"$line" | head -n1 | tr -d +)
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || fail "vesk exited before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$title' within 30 s"
width=${geometry%x*} height=${geometry#*x}
echo "window $window: ${width} x ${height}"
[ "$width" -ge 1100 ] && [ "$height" -ge 700 ] || fail "window is ${width} x ${height}, below 1100 x 700"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: 1100 by 700" <<<"$hints" || fail "window does not ask for a 1100 x 700 minimum: $hints"

# Not blank: the page has drawn text and shapes, so the screen holds many colours, not one.
mkdir -p "$artifacts"
shot="$artifacts/smoke-desktop.png"
colours=0
for _ in $(seq 60); do
  import -window root "$shot" 2>/dev/null || true
  colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 64 ] && break
  sleep 0.5
done
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 64 ] || fail "the window stayed blank ($colours colours)"
kill -0 "$app_pid" 2>/dev/null || fail "vesk exited after drawing its window"
echo "PASS"
