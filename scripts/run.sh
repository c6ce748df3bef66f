#!/usr/bin/env bash
# Starts the desktop application from the build folder. Where there is no display it starts it
# inside Xvfb and saves a screenshot of the window, so the command never just fails. Until the
# desktop binary is built, it analyses a small sample folder with vesk-cli instead.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -x "$build/gui/vesk" ]; then
  exec "$root/scripts/run_desktop.sh" "$build"
fi
sample="$build/sample-media"
if [ ! -d "$sample" ]; then
  "$root/tests/fixtures/make_media.sh" -t 10:22:33:00 "$sample/CARD_01" "A001_C003_0314_10h22m33s" "CLIPC003_"
fi
"$build/vesk-cli" analyze "$sample"
