# Shared by the desktop smoke tests (sourced): a private Xvfb server and helpers around it.
# Sets $work (scratch folder), $DISPLAY; cleans up everything started here on exit.

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-smoke.XXXXXX")
xvfb_pid=""
started_pids=()
# Process groups started by start_vesk: the application with the WebKit processes it spawned.
started_groups=()

# Ends process group $1 and waits until none of its processes is left (TERM, then KILL after 5 s).
# The WebKit network and web processes outlive their parent for a moment and keep writing caches
# into HOME; removing the scratch folder while they run fails with "Directory not empty".
stop_group() {
  local group=$1 _
  kill -TERM -- "-$group" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- "-$group" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.1
  done
}

# VESK_SMOKE_KEEP=1 keeps the scratch folder (the application's output) for a look afterwards.
cleanup() {
  local pid group
  for group in "${started_groups[@]}"; do stop_group "$group"; done
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for pid in "${started_pids[@]}" $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  [ -n "${VESK_SMOKE_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/app.log" ] && { echo "--- vesk output:"; cat "$work/app.log"; }
  [ -s "$work/xvfb.log" ] && { echo "--- Xvfb output:"; cat "$work/xvfb.log"; }
  exit 1
}

require_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed; the desktop smoke tests need a virtual X server (apt-get install xvfb)"
    exit 77
  fi
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/deps.sh)"
  done
}

# -displayfd makes Xvfb choose a free display number, so tests can run side by side. The number
# is written before the server has finished starting, and a server can still stop after writing
# it; the display is used once it answers, and a server that stopped first is started again.
# $1: the screen's geometry (default 1920x1080x24).
start_xvfb() {
  local attempt _
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1920x1080x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -n1 "$work/display")"
      for _ in $(seq 100); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
      done
    fi
    echo "Xvfb ${DISPLAY:-} did not answer (attempt $attempt): $(cat "$work/xvfb.log")"
    stop_xvfb
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Runs the application as a user of its own (no settings or database of the machine's user), in
# a session of its own so that the cleanup can end it together with its WebKit processes.
start_vesk() {
  mkdir -p "$work/home"
  HOME="$work/home" VESK_MEMORY_DB="$work/home/vesk.db" setsid "$1" >"$work/app.log" 2>&1 &
  app_pid=$!
  started_pids+=("$app_pid")
  started_groups+=("$app_pid")
}

# Waits for a top-level window with the exact title, shown by process $2 (default: vesk);
# sets $window, $width, $height.
wait_for_window() {
  local title=$1 owner=${2:-${app_pid:-}} line _
  window=""
  for _ in $(seq 300); do
    # xwininfo fails when a window goes away while it walks the tree (GTK makes and drops
    # helper windows while starting): that is a look to take again, not the end of the test.
    line=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print; exit }' || true)
    if [ -n "$line" ]; then
      window=$(awk '{ print $1 }' <<<"$line")
      local geometry
      geometry=$(grep -oE '[0-9]+x[0-9]+\+' <<<"$line" | head -n1 | tr -d +)
      width=${geometry%x*} height=${geometry#*x}
      return 0
    fi
    if [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then
      fail "the program of window '$title' exited before showing it"
    fi
    sleep 0.1
  done
  fail "no window titled '$title' within 30 s"
}

# Number of distinct colours in a screenshot of the whole screen, saved to $1.
screen_colours() {
  import -window root "$1" 2>/dev/null || { echo 0; return; }
  convert "$1" -format '%k' info: 2>/dev/null || echo 0
}

# Waits until the screen shows more than $2 colours (the page has drawn); screenshot in $1.
wait_until_drawn() {
  local shot=$1 threshold=$2 _
  colours=0
  for _ in $(seq 60); do
    colours=$(screen_colours "$shot")
    [ "$colours" -gt "$threshold" ] && return 0
    sleep 0.5
  done
  return 1
}
