#!/usr/bin/env bash
# Header reading of a large folder, with the floor side by side in one run:
#   - warm page cache: `vesk-cli analyze` of FILES files against the floor of any reader,
#     `bench_read_floor -b 8192` (open, read 8 KiB, close each file) (target: within 2x), by wall
#     time and by CPU time (user + system of the process, which a loaded machine disturbs less);
#   - cold cache, every file's pages dropped with posix_fadvise(POSIX_FADV_DONTNEED) before each
#     round: analyze with the default pool of readers against one reader at a time
#     (bench_read_headers_bench; target: at least 3x faster), and the warm figures in-process.
# The files are distinct copies (not links), so that dropping one file's pages drops only its own.
# With BEFORE=OTHER_BUILD (a build of an earlier commit) its vesk-cli and in-process benchmark
# run in the same rounds, side by side, so that both see the same load.
#   [BEFORE=OTHER_BUILD] bench/read_headers.sh BUILD [FILES] [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: read_headers.sh BUILD [FILES] [ROUNDS]}" && pwd)
count=${2:-20000}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/vesk-cli"
floor="$build/bench/bench_read_floor"
micro="$build/bench/bench_read_headers_bench"
before=${BEFORE:+$(cd "$BEFORE" && pwd)}
for tool in "$cli" "$floor" ${before:+"$before/vesk-cli"}; do
  [ -x "$tool" ] || { echo "missing $tool (build the project first)" >&2; exit 1; }
done
work=$(mktemp -d "$build/bench-read-headers.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Camera-original and proxy clips (one video, two audio files each) and audio-only clips, copied
# under camera-style names into folders of 500 files; mostly sound files, so that the folder
# stays small while every header is a real one.
src="$work/src"
mk="$here/../tests/fixtures/make_media.sh"
"$mk" -l 0.04 -r 36M "$src/a" "A001_C003_0314_10h22m33s" "A001C003_"
"$mk" -l 0.04 -V -a 4 -t 01:00:00:00 "$src/b" "SHOW_CAMB_0316_120000" "CAMB_"
"$mk" -l 0.04 -V -a 2 -f 30 "$src/c" "B002_C001_0315_11h00m00s" "B002C001_"
media="$work/media"
python3 - "$src" "$media" "$count" <<'PY'
import os, re, shutil, sys
src, media, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
clips = sorted(os.path.join(src, d) for d in os.listdir(src))
made = clip = 0
while made < count:
    folder = clips[clip % len(clips)]
    for name in sorted(os.listdir(folder)):
        if made >= count:
            break
        track = re.search(r'([VA][0-9][0-9])\.[0-9A-F]+\.mxf$', name).group(1)
        target = os.path.join(media, "card%03d" % (made // 500))
        os.makedirs(target, exist_ok=True)
        shutil.copyfile(os.path.join(folder, name),
                        os.path.join(target, "C%05d_240314_R1AB.%s.%08X.mxf" % (clip, track, made)))
        made += 1
    clip += 1
PY
cd "$media"
files=(card*/*.mxf)
echo "files: ${#files[@]} OP-Atom files, $(($(du -sb . | cut -f1) / 1048576)) MiB, $(df -T . | awk 'NR==2 { print $2 }')"

now() { date +%s.%N; }
calc() { awk "BEGIN { print ($1) }"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
cat "${files[@]}" >/dev/null  # warm the page cache
# Runs a command (its output dropped) and prints the user + system seconds it used.
cpu_of() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(r.ru_utime + r.ru_stime)' "$@"
}
best_vesk=999999 best_floor=999999 best_before=999999
cpu_vesk=999999 cpu_floor=999999 cpu_before=999999
smaller() { calc "$1 < $2 ? $1 : $2"; }
for ((i = 0; i < rounds; i++)); do
  t0=$(now); "$cli" analyze "$media" >/dev/null 2>&1; t1=$(now)
  best_vesk=$(smaller "($t1 - $t0)" "$best_vesk")
  t0=$(now); "$floor" -b 8192 "${files[@]}" 2>/dev/null; t1=$(now)
  best_floor=$(smaller "($t1 - $t0)" "$best_floor")
  cpu_vesk=$(smaller "$(cpu_of "$cli" analyze "$media")" "$cpu_vesk")
  cpu_floor=$(smaller "$(cpu_of "$floor" -b 8192 "${files[@]}")" "$cpu_floor")
  if [ -n "$before" ]; then
    t0=$(now); "$before/vesk-cli" analyze "$media" >/dev/null 2>&1; t1=$(now)
    best_before=$(smaller "($t1 - $t0)" "$best_before")
    cpu_before=$(smaller "$(cpu_of "$before/vesk-cli" analyze "$media")" "$cpu_before")
  fi
done
printf '%-52s %10s ms\n' "vesk-cli analyze, warm, whole process" "$(ms "$best_vesk")"
[ -z "$before" ] || printf '%-52s %10s ms\n' "the same with BEFORE's vesk-cli" "$(ms "$best_before")"
printf '%-52s %10s ms\n' "read floor (open, read 8 KiB, close), warm" "$(ms "$best_floor")"
echo "vesk-cli analyze: $(ratio "$best_vesk" "$best_floor")x the floor (target: within 2x)"
[ -z "$before" ] || echo "BEFORE's vesk-cli analyze: $(ratio "$best_before" "$best_floor")x the floor"
printf '%-52s %10s ms\n' "vesk-cli analyze, warm, CPU (user + system)" "$(ms "$cpu_vesk")"
[ -z "$before" ] || printf '%-52s %10s ms\n' "the same with BEFORE's vesk-cli" "$(ms "$cpu_before")"
printf '%-52s %10s ms\n' "read floor, warm, CPU (user + system)" "$(ms "$cpu_floor")"
echo "vesk-cli analyze CPU: $(ratio "$cpu_vesk" "$cpu_floor")x the floor's (target: within 2x)"
[ -z "$before" ] || echo "BEFORE's vesk-cli analyze CPU: $(ratio "$cpu_before" "$cpu_floor")x the floor's"

evict() {
  python3 -c 'import os, sys
for p in sys.argv[1:]:
    fd = os.open(p, os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' "${files[@]}"
}
best_cold=999999 best_cold_before=999999
for ((i = 0; i < rounds; i++)); do
  evict
  t0=$(now); "$cli" analyze "$media" >/dev/null 2>&1; t1=$(now)
  best_cold=$(calc "($t1 - $t0) < $best_cold ? ($t1 - $t0) : $best_cold")
  if [ -n "$before" ]; then
    evict
    t0=$(now); "$before/vesk-cli" analyze "$media" >/dev/null 2>&1; t1=$(now)
    best_cold_before=$(calc "($t1 - $t0) < $best_cold_before ? ($t1 - $t0) : $best_cold_before")
  fi
done
printf '%-52s %10s ms\n' "vesk-cli analyze, cold (pages dropped), whole process" "$(ms "$best_cold")"
[ -z "$before" ] || printf '%-52s %10s ms\n' "the same with BEFORE's vesk-cli" "$(ms "$best_cold_before")"
echo

if [ -x "$micro" ]; then
  . "$here/step_limit.sh"
  limited 1800 "bench_read_headers_bench" env VESK_BENCH_MEDIA="$media" "$micro"
  if [ -n "$before" ] && [ -x "$before/bench/bench_read_headers_bench" ]; then
    echo "BEFORE:"
    limited 1800 "BEFORE's bench_read_headers_bench" env VESK_BENCH_MEDIA="$media" "$before/bench/bench_read_headers_bench"
  fi
else
  echo "cold-cache figures need $micro (Google Benchmark)"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
