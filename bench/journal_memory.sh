#!/usr/bin/env bash
# Memory and time of reading and undoing a large journal: RUNS in-place rename runs of ENTRIES
# files in all (default 20 runs, 200,000 files; a busy card folder after a season), every file
# present under its new name with the identity the run recorded. Reported: the journal's size,
# then maximum resident memory and wall time of `vesk-cli history` and of `vesk-cli undo --to 0`
# (GNU time -v).
#   bench/journal_memory.sh BUILD [ENTRIES] [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: journal_memory.sh BUILD [ENTRIES] [RUNS]}" && pwd)
entries=${2:-200000}
runs=${3:-20}
cli="$build/vesk-cli"
work=$(mktemp -d "$build/bench-journal.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/card" "$entries" "$runs" <<'PY'
import json, os, sys
folder, entries, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(folder)
per_run = entries // runs
history = {"runs": []}
for r in range(runs):
    run = {"created_utc": "2026-03-14T10:%02d:00Z" % (r % 60), "operation": "move",
           "journal_folder": folder, "entries": []}
    for i in range(per_run):
        original = f"{folder}/A{r:03d}C{i:05d}_240314.V01.mxf"
        new = f"{folder}/DAY{r:03d}_C{i:05d}.V01.mxf"
        open(new, "wb").close()
        st = os.lstat(new)
        run["entries"].append({"original_path": original, "new_path": new, "status": "Done",
                               "original_identity": f"{st.st_dev}:{st.st_ino}:{st.st_size}:{st.st_mtime_ns}"})
    history["runs"].append(run)
with open(f"{folder}/rollback.vesk", "w") as f:
    json.dump(history, f, indent=2)
PY

measure() {  # label, command...
  local label=$1; shift
  /usr/bin/time -v "$@" >"$work/out.json" 2>"$work/time.txt" || true
  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.txt")
  echo "$label: max RSS ${rss} MB, wall ${wall}"
}
echo "journal: $entries entries in $runs runs, $(stat -c %s "$work/card/rollback.vesk") bytes"
measure "history" "$cli" history "$work/card"
measure "undo --to 0" "$cli" undo "$work/card" --to 0
echo "undo: $(grep -o '"status":"RolledBack"' "$work/out.json" | wc -l) files back"
echo "target: under 100 MB for both"
