#!/usr/bin/env bash
# Header inspection speed and memory, with peers side by side in one run:
#   - `vesk-cli inspect` over 2,000 OP-Atom files in one process vs `mediainfo` over the same
#     files in one process (target: at least 10x faster);
#   - one `vesk-cli inspect` of a single file, dictionary build included, vs one `ffprobe`
#     of it (target: faster);
#   - the read floor: open, read the first 64 KiB, close, for every file (target: vesk-cli
#     within 4x of it);
#   - `vesk-cli analyze` of the folder holding the same files, which reads them on the same
#     pool of readers (target: inspect within 1.5x of it);
#   - peak resident memory of the 2,000-file inspect (target: below 64 MB).
# All runs read from a warm page cache. Timings are the best of ROUNDS runs; vesk-cli and the
# read floor run in alternation so that their ratio is not skewed by a change of load.
#   bench/inspect.sh BUILD [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: inspect.sh BUILD [ROUNDS]}" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/vesk-cli"
floor="$build/bench/bench_read_floor"
for tool in "$cli" "$floor"; do
  [ -x "$tool" ] || { echo "missing $tool (build the project first)" >&2; exit 1; }
done
for tool in mediainfo ffprobe /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (run scripts/deps.sh)" >&2; exit 1; }
done
work=$(mktemp -d "$build/bench-inspect.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A few clips made by ffmpeg (camera original and proxy rates, 8 and 10 bit, 720p), copied under
# distinct camera-style names until there are 2,000 files: one video and two audio files a clip.
src="$work/src"
mk="$here/../tests/fixtures/make_media.sh"
"$mk" -l 0.04 -t 10:22:33:00 "$src/a" "A001_C003_0314_10h22m33s" "A001C003_"
"$mk" -l 0.04 -r 36M "$src/b" "SHOW_CAMA_0316_120000" "CAMA_"
"$mk" -l 0.04 -b 10 -r 185M "$src/c" "B002_C001_0315_11h00m00s" "B002C001_"
"$mk" -l 0.04 -p dnxhr_lb -s 1280x720 "$src/d" "HR_CAMD_0318_150000" "HRD_"
media="$work/media"
mkdir -p "$media"
mapfile -t clips < <(find "$src" -mindepth 1 -maxdepth 1 -type d | sort)
count=0 clip=0
while [ "$count" -lt 2000 ]; do
  dir=${clips[$((clip % ${#clips[@]}))]}
  for f in "$dir"/*.mxf; do
    [ "$count" -lt 2000 ] || break
    [[ $(basename "$f") =~ ([VA][0-9][0-9]\.)[0-9A-F]+\.mxf$ ]]
    cp "$f" "$media/$(printf 'CLIP%04d_%s%08X.mxf' "$clip" "${BASH_REMATCH[1]}" "$count")"
    count=$((count + 1))
  done
  clip=$((clip + 1))
done
files=("$media"/*.mxf)
one="${files[0]}"
for f in "${files[@]}"; do [[ $f == *V01* ]] && { one=$f; break; }; done
bytes=$(du -sb "$media" | cut -f1)
cat "${files[@]}" >/dev/null  # warm the page cache

now() { date +%s.%N; }
calc() { awk "BEGIN { print ($1) }"; }
# best_of N CMD...: the fastest wall time in seconds of N runs, output discarded.
best_of() {
  local n=$1 best=999999 t0 t1
  shift
  for ((i = 0; i < n; i++)); do
    t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
    best=$(calc "($t1 - $t0) < $best ? ($t1 - $t0) : $best")
  done
  echo "$best"
}
# best_of_pair N A B: the fastest wall times in seconds of the commands A and B (functions)
# from N rounds that run A then B.
best_of_pair() {
  local n=$1 a=$2 b=$3 best_a=999999 best_b=999999 t0 t1
  for ((i = 0; i < n; i++)); do
    t0=$(now); "$a" >/dev/null 2>&1 || true; t1=$(now)
    best_a=$(calc "($t1 - $t0) < $best_a ? ($t1 - $t0) : $best_a")
    t0=$(now); "$b" >/dev/null 2>&1 || true; t1=$(now)
    best_b=$(calc "($t1 - $t0) < $best_b ? ($t1 - $t0) : $best_b")
  done
  echo "$best_a $best_b"
}
inspect_all() { "$cli" inspect "${files[@]}"; }
read_floor() { "$floor" "${files[@]}"; }
analyze_all() { "$cli" analyze "$media"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { if [ "$(calc "$1")" = 1 ]; then echo "met"; else echo "MISSED"; fi; }

echo "files: ${#files[@]} OP-Atom files, $((bytes / 1048576)) MiB, in $work"
ok=$("$cli" inspect "${files[@]}" | grep -c '"metadata"' || true)
echo "vesk-cli read $ok of ${#files[@]} files"

# The floor ratio compares two short runs on a machine whose load changes from second to
# second: the two are measured in alternation, so both minima come from the same stretch of time.
read -r t_vesk t_floor < <(best_of_pair "$rounds" inspect_all read_floor)
read -r t_inspect t_analyze < <(best_of_pair "$rounds" inspect_all analyze_all)
t_mediainfo=$(best_of 1 mediainfo --Output=JSON "${files[@]}")
single_rounds=$((rounds * 7))
t_one=$(best_of "$single_rounds" "$cli" inspect "$one")
t_ffprobe=$(best_of "$single_rounds" ffprobe -hide_banner -loglevel error -show_format -show_streams "$one")
rss_kb=$(/usr/bin/time -v "$cli" inspect "${files[@]}" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')
rss_one_kb=$(/usr/bin/time -v "$cli" inspect "$one" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')

printf '%-44s %10s ms\n' "vesk-cli inspect, ${#files[@]} files, one process" "$(ms "$t_vesk")"
printf '%-44s %10s ms\n' "mediainfo --Output=JSON, same files" "$(ms "$t_mediainfo")"
printf '%-44s %10s ms\n' "read floor (open, read 64 KiB, close)" "$(ms "$t_floor")"
printf '%-44s %10s ms (inspect beside it: %s ms)\n' "vesk-cli analyze of the same files" "$(ms "$t_analyze")" "$(ms "$t_inspect")"
printf '%-44s %10s ms\n' "vesk-cli inspect, one file (with dictionary)" "$(ms "$t_one")"
printf '%-44s %10s ms\n' "ffprobe -show_format -show_streams, one file" "$(ms "$t_ffprobe")"
printf '%-44s %10s MB\n' "vesk-cli peak RSS, ${#files[@]} files" "$(mb "$rss_kb")"
printf '%-44s %10s MB\n' "vesk-cli peak RSS, one file" "$(mb "$rss_one_kb")"
echo
r_mediainfo=$(ratio "$t_mediainfo" "$t_vesk")
r_ffprobe=$(ratio "$t_ffprobe" "$t_one")
r_floor=$(ratio "$t_vesk" "$t_floor")
echo "vs mediainfo: ${r_mediainfo}x faster (target >= 10x: $(verdict "$r_mediainfo >= 10"))"
echo "vs ffprobe, one file: ${r_ffprobe}x faster (target > 1x: $(verdict "$r_ffprobe > 1"))"
echo "vs read floor: ${r_floor}x the floor (target <= 4x: $(verdict "$r_floor <= 4"))"
r_analyze=$(ratio "$t_inspect" "$t_analyze")
echo "vs analyze: ${r_analyze}x analyze of the same files (target <= 1.5x: $(verdict "$r_analyze <= 1.5"))"
echo "peak RSS: $(mb "$rss_kb") MB (target < 64 MB: $(verdict "$rss_kb < 65536"))"
