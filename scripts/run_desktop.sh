#!/usr/bin/env bash
# Starts the desktop application from the build folder (scripts/run.sh calls it).
# With a display ($DISPLAY or $WAYLAND_DISPLAY) it simply runs there. Without one it starts a
# private Xvfb server, runs the application inside it, saves a screenshot of the window into
# BUILD/screenshots/ and prints its path, then keeps running until the application exits or
# Ctrl-C is pressed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
app="$build/gui/vesk"
title="Quorel | Vesk"
if [ ! -x "$app" ]; then
  echo "run_desktop.sh: $app is not built" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi
for tool in Xvfb xwininfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "run_desktop.sh: there is no display, and $tool (needed to show the window on a virtual one) is missing; run 'make deps' or start from a desktop session" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-run.XXXXXX")
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# -displayfd makes Xvfb pick a free display number and write it to the given descriptor.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "run_desktop.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

"$app" &
app_pid=$!

# The window: the first top-level window with the application's title.
window=""
for _ in $(seq 300); do
  window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" || true; echo "run_desktop.sh: vesk exited before its window appeared" >&2; exit 1; }
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "run_desktop.sh: no window titled '$title' appeared within 30 s" >&2
  exit 1
fi

# The page draws a moment after the window maps: wait until the window is no longer one colour.
mkdir -p "$build/screenshots"
shot="$build/screenshots/vesk-$(date +%Y%m%d-%H%M%S).png"
for _ in $(seq 60); do
  import -window "$window" "$shot" 2>/dev/null || true
  colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 16 ] && break
  sleep 0.5
done
echo "No display found: Vesk runs on the virtual display $DISPLAY."
echo "Screenshot of the window: $shot"
echo "Press Ctrl-C to stop."
wait "$app_pid" || true
app_pid=""
