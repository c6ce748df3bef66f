#!/usr/bin/env bash
# Smoke test of the desktop application as the desktop starts it (run inside its own D-Bus
# session bus): `vesk FOLDER` shows that folder's job; a second `vesk FILE.mxf` hands the file's
# folder to the running window as a second job and exits; the shortcuts F1, Ctrl+O, Ctrl+Enter
# and Ctrl+Q reach the application through the page; the window reopens at the size it closed
# with; on a screen smaller than the designed minimum the minimum shrinks to the screen.
# The host's test mode (VESK_TEST_REPORT) reports the job cards and dialog the window shows.
#
#   desktop_open_smoke.sh VESK_BINARY FIXTURES_DIR ARTIFACT_DIR
# Exit status 77 (skipped) only when Xvfb is not installed.
set -euo pipefail
app=${1:?usage: desktop_open_smoke.sh VESK_BINARY FIXTURES_DIR ARTIFACT_DIR}
fixtures=$(cd "${2:?}" && pwd)
artifacts=${3:?}
source "$(dirname "$0")/xvfb_session.sh"
require_xvfb xwininfo xdotool xprop import python3
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no D-Bus session bus (run under dbus-run-session)"
mkdir -p "$artifacts" "$work/home" "$work/config" "$work/media"
cp -r "$fixtures/card" "$fixtures/two" "$work/media/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" VESK_MEMORY_DB="$work/home/vesk.db"
export VESK_TEST_REPORT="$work/report.json"
# No accessibility bus is wanted here; it would only delay the start.
export NO_AT_BRIDGE=1

# Reads the report: python3 expression over `r` (the report's JSON), printed.
report() {
  python3 -c "import json,sys; r=json.load(open(sys.argv[1])); print($1)" "$VESK_TEST_REPORT" 2>/dev/null || true
}

# Waits until the report expression prints "True".
wait_report() {
  local expr=$1 what=$2 _
  for _ in $(seq 150); do
    [ "$(report "$expr")" = True ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "vesk exited while waiting for: $what"
    sleep 0.2
  done
  fail "timed out waiting for: $what (report: $(cat "$VESK_TEST_REPORT" 2>/dev/null))"
}

start_app() {
  rm -f "$VESK_TEST_REPORT"
  "$app" "$@" >>"$work/app.log" 2>&1 &
  app_pid=$!
  started_pids+=("$app_pid")
  wait_for_window "Quorel | Vesk"
}

press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

# ---- A small screen: the minimum shrinks to it ---------------------------------------------
start_xvfb 1024x600x24
start_app
# The size hints can be written just after the window appears: look again for a moment.
min=""
for _ in $(seq 50); do
  hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null || true)
  min=$(grep -oE 'minimum size: [0-9]+ by [0-9]+' <<<"$hints" | grep -oE '[0-9]+' | paste -sd x || true)
  [ -n "$min" ] && break
  sleep 0.1
done
echo "1024x600 screen: minimum $min, window ${width}x${height}"
[ "$min" = 1024x600 ] || fail "minimum size $min on a 1024x600 screen (hints: $hints)"
[ "$width" -le 1024 ] && [ "$height" -le 600 ] || fail "window ${width}x${height} is larger than the 1024x600 screen"
press ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not quit"
stop_xvfb
rm -f "$work/state/Quorelworks/Vesk/window-state.ini"

# ---- A folder on the command line, a second start with an MXF file ---------------------------
start_xvfb 1920x1080x24
start_app "$work/media/card"
wait_report "[j['title'] for j in r['jobs']] == ['card']" "the job of the folder given at start"
first_pid=$app_pid
mxf=$(ls "$work/media/two"/*.mxf | head -n1)
timeout 30 "$app" "$mxf" >>"$work/app.log" 2>&1 || fail "the second vesk did not exit cleanly ($?)"
kill -0 "$first_pid" 2>/dev/null || fail "the first vesk exited"
wait_report "[j['title'] for j in r['jobs']] == ['card', 'two']" "the second folder as a job in the same window"
[ "$(xwininfo -root -tree | grep -c '"Quorel | Vesk":')" -eq 1 ] || fail "more than one window"
echo "jobs after the second start: $(report "[j['title'] for j in r['jobs']]")"
wait_report "all(j['chip'] == 'Ready' for j in r['jobs'])" "both jobs ready"
# The project prompt follows the first analysis in the default project; close it (Escape).
xdotool mousemove 700 500
if [ "$(report "r['dialog'] is not None")" = True ]; then
  press Escape
  wait_report "r['dialog'] is None" "the project prompt closed"
fi
sleep 0.3
import -window "$window" "$artifacts/desktop-two-jobs.png" 2>/dev/null || true

# ---- Shortcuts -------------------------------------------------------------------------------
press F1
wait_report "r['dialog'] == 'Variables help'" "F1 opening the placeholder help"
sleep 0.3
import -window "$window" "$artifacts/desktop-help.png" 2>/dev/null || true
press Escape
wait_report "r['dialog'] is None" "the help closed"

press ctrl+o
chooser=""
for _ in $(seq 100); do
  chooser=$(xwininfo -root -tree 2>/dev/null | awk '/"Add folders":/ { print $1; exit }' || true)
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || fail "Ctrl+O opened no folder chooser"
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
xdotool key --clearmodifiers Escape
for _ in $(seq 50); do (xwininfo -root -tree 2>/dev/null || true) | grep -q '"Add folders":' || break; sleep 0.1; done

# The selected job is "two" (the last added): Ctrl+Enter processes it in place.
press ctrl+Return
wait_report "[p['chip'] for p in r['processed']] == ['Done']" "Ctrl+Enter processing the selected job"
sleep 0.3
import -window "$window" "$artifacts/desktop-processed.png" 2>/dev/null || true
renamed=$(ls "$work/media/two" | grep -c '^SHOW_CAM' || true)
[ "$renamed" -gt 0 ] || fail "Ctrl+Enter reported Done but no file was renamed: $(ls "$work/media/two")"

# ---- Size kept between runs ------------------------------------------------------------------
xdotool windowsize --sync "$window" 1280 760 || true
wait_report "r['size'] == [1280, 760]" "the window resized"
press ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not quit"
state=$work/state/Quorelworks/Vesk/window-state.ini
grep -q '^width=1280$' "$state" || fail "window state not saved: $(cat "$state" 2>&1)"
[ ! -e "$work/config/Quorelworks/Vesk/window-state.ini" ] || fail "window state also written to the config folder"
# Where an earlier version left it: moved to the state folder, the size kept.
mkdir -p "$work/config/Quorelworks/Vesk"
mv "$state" "$work/config/Quorelworks/Vesk/window-state.ini"
start_app
wait_report "r['size'] == [1280, 760]" "the window reopening at 1280x760"
echo "reopened at $(report "r['size']")"
[ -f "$state" ] && [ ! -e "$work/config/Quorelworks/Vesk/window-state.ini" ] ||
  fail "the old window state was not moved to $state"
# The web view keeps no website data (storage, HSTS, media keys, caches): no folder of WebKit's or
# named after the program under the data or cache folders.
leftovers=$(find "$work/data" "$work/cache" "$work/home" -mindepth 1 \( -iname '*vesk*' -o -iname '*webkit*' \) \
            -not -path "$work/home/vesk.db*" 2>/dev/null || true)
[ -z "$leftovers" ] || fail "website data written: $leftovers"
echo "PASS"
