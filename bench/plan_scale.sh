#!/usr/bin/env bash
# `vesk-cli plan` of 10,000, 50,000 and 100,000 files: wall time and peak resident memory, and
# memory per file (target: under 1.5 KB per analysed file at 100,000). The files are hard links
# of a few ffmpeg-made clips under distinct camera-style names in folders of 500, named by the
# {uuid} variable so that every target differs; the page cache is warm.
#   bench/plan_scale.sh BUILD [COUNTS...]
set -euo pipefail
build=$(cd "${1:?usage: plan_scale.sh BUILD [COUNTS...]}" && pwd)
shift
[ $# -gt 0 ] && counts=("$@") || counts=(10000 50000 100000)
cli="$build/vesk-cli"
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$cli" ] || { echo "missing $cli (build the project first)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (run scripts/deps.sh bench)" >&2; exit 1; }
work=$(mktemp -d "$build/bench-plan-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT

src="$work/src"
mk="$here/../tests/fixtures/make_media.sh"
"$mk" -l 0.04 -r 36M "$src/a" "A001_C003_0314_10h22m33s" "A001C003_"
"$mk" -l 0.04 -V -a 4 -t 01:00:00:00 "$src/b" "SHOW_CAMB_0316_120000" "CAMB_"

rss_of() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
secs_of() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$1"; }

# The process's own floor: the dictionary and the program, with no file to read.
mkdir -p "$work/empty"
/usr/bin/time -v "$cli" plan "$work/empty" >/dev/null 2>"$work/time0" || true
base_kb=$(rss_of "$work/time0")
printf '%-28s %10s %12s %14s\n' "files" "time s" "peak RSS MB" "KB per file"
printf '%-28s %10s %12s %14s\n' "0 (dictionary only)" "-" "$(awk -v k="$base_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "-"
for count in "${counts[@]}"; do
  media="$work/media$count"
  python3 - "$src" "$media" "$count" <<'PY'
import os, re, sys
src, media, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = sorted(os.path.join(d, n) for d in (os.path.join(src, x) for x in sorted(os.listdir(src))) for n in sorted(os.listdir(d)))
for made in range(count):
    source = files[made % len(files)]
    track = re.search(r'([VA][0-9][0-9])\.[0-9A-F]+\.mxf$', source).group(1)
    folder = os.path.join(media, "card%03d" % (made // 500))
    os.makedirs(folder, exist_ok=True)
    os.link(source, os.path.join(folder, "C%06d_240314_R1AB.%s.%08X.mxf" % (made // len(files), track, made)))
PY
  "$cli" plan --mode variables --pattern '{uuid}' "$media" >/dev/null 2>&1 || true  # warm the cache
  /usr/bin/time -v "$cli" plan --mode variables --pattern '{uuid}' "$media" >"$work/plan.json" 2>"$work/time" || true
  kb=$(rss_of "$work/time")
  printf '%-28s %10s %12s %14s\n' "$count" "$(secs_of "$work/time")" "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(awk -v k="$kb" -v b="$base_kb" -v n="$count" 'BEGIN { printf "%.2f", (k - b) * 1.024 / n }')"
  rm -rf "$media"
done
echo "target: under 1.5 KB per analysed file at 100,000 files"
