#!/usr/bin/env bash
# Smoke test of the real desktop binary: under a private Xvfb server it must open a window titled
# "Quorel | Vesk" of at least 1100 x 700 that asks the window manager for that minimum size, and
# whose screenshot is not blank, and that reloads its page when the page's renderer dies. The
# screenshot is kept as a test artefact.
#
#   desktop_smoke.sh VESK_BINARY ARTIFACT_DIR
# Exit status 77 (skipped) only when Xvfb is not installed.
set -euo pipefail
app=${1:?usage: desktop_smoke.sh VESK_BINARY ARTIFACT_DIR}
artifacts=${2:?usage: desktop_smoke.sh VESK_BINARY ARTIFACT_DIR}
source "$(dirname "$0")/xvfb_session.sh"

require_xvfb xwininfo xprop import convert
start_xvfb
start_vesk "$app"
wait_for_window "Quorel | Vesk"
echo "window $window: ${width} x ${height}"
[ "$width" -ge 1100 ] && [ "$height" -ge 700 ] || fail "window is ${width} x ${height}, below 1100 x 700"

# GTK writes the size hints while it sizes the window for the first time, which can be just after
# the window appears in the tree: look again for a moment before judging.
hints=""
for _ in $(seq 50); do
  hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null || true)
  grep -q "minimum size: 1100 by 700" <<<"$hints" && break
  sleep 0.1
done
grep -q "minimum size: 1100 by 700" <<<"$hints" || fail "window does not ask for a 1100 x 700 minimum: $hints"

# Not blank: the page has drawn text and shapes, so the screen holds many colours, not one.
mkdir -p "$artifacts"
shot="$artifacts/smoke-desktop.png"
wait_until_drawn "$shot" 64 || fail "the window stayed blank ($colours colours)"
echo "screenshot $shot: $colours colours"
kill -0 "$app_pid" 2>/dev/null || fail "vesk exited after drawing its window"

# A renderer that dies (a crash, the out-of-memory killer) is replaced and the page drawn again.
renderer=$(pgrep -P "$app_pid" -f WebKitWebProcess | head -n1 || true)
[ -n "$renderer" ] || fail "no WebKitWebProcess under vesk"
kill -9 "$renderer"
replacement=""
for _ in $(seq 100); do
  replacement=$(pgrep -P "$app_pid" -f WebKitWebProcess | head -n1 || true)
  [ -n "$replacement" ] && [ "$replacement" != "$renderer" ] && break
  replacement=""
  sleep 0.1
done
[ -n "$replacement" ] || fail "the page was not reloaded after its renderer died"
wait_until_drawn "$artifacts/smoke-desktop-after-renderer-crash.png" 64 || fail "blank after the renderer was replaced"
kill -0 "$app_pid" 2>/dev/null || fail "vesk exited when its renderer died"
echo "renderer $renderer killed, page reloaded in renderer $replacement"
echo "PASS"
