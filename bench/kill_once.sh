#!/usr/bin/env bash
# One kill in the middle of a run of 1,000 files, then one undo: what held. The media are made
# on the build's disk (10 folders of 50 two-file clips), the run works in FOLDER
# (a mounted exFAT, FAT32 or NTFS drive, a share, or any folder), is killed with SIGKILL DELAY
# seconds after it journalled its run, and one `vesk-cli undo --to 0` follows. Reported: how many files the killed run
# had done, the undo's exit status and text, and whether every original is back under its name
# with its bytes (md5sum against the made media) with nothing else left.
#   bench/kill_once.sh BUILD FOLDER rename|copy|move [DELAY]
set -euo pipefail
build=$(cd "${1:?usage: kill_once.sh BUILD FOLDER rename|copy|move [DELAY]}" && pwd)
place=$(cd "${2:?FOLDER}" && pwd)
operation=${3:?rename, copy or move}
delay=${4:-0.05}
cli="$build/vesk-cli"
here=$(cd "$(dirname "$0")" && pwd)
made=$(mktemp -d "$build/bench-kill-clips.XXXXXX")
work=$(mktemp -d "$place/bench-kill.XXXXXX")
trap 'rm -rf "$work" "$made"' EXIT

# 500 two-file clips of distinct packages (so that a copy of all cards into one destination has
# no duplicate names), made once and kept in the build folder.
clips="$build/bench-kill-media"
if [ ! -e "$clips/.complete" ]; then
  rm -rf "$clips"
  for ((f = 0; f < 10; f++)); do
    for ((p = 0; p < 50; p++)); do
      "$here/../tests/fixtures/make_media.sh" -V -a 2 -l 0.04 "$clips/card$f" \
        "KILL_CAM$(printf %02d $f)$(printf %02d $p)_0101_120000" "C$(printf %02d $f)$(printf %02d $p)_" >/dev/null
    done
  done
  touch "$clips/.complete"
fi
# In place the cards are on FOLDER; a copy or move takes them from the build's disk to FOLDER.
if [ "$operation" = rename ]; then cards="$work/cards"; dest=""; else cards="$made/cards"; dest="$work/dest"; mkdir -p "$dest"; fi
for ((f = 0; f < 10; f++)); do mkdir -p "$cards/card$f"; cp "$clips/card$f"/*.mxf "$cards/card$f/"; done
(cd "$cards" && find . -name '*.mxf' -print0 | sort -z | xargs -0 md5sum) >"$made/before.md5"

case $operation in
  rename) args=(rename "$cards"); journal="$cards" ;;
  *) args=(rename --dest "$dest" --operation "$operation" "$cards"); journal="$dest" ;;
esac
"$cli" "${args[@]}" >"$made/run.json" 2>/dev/null &
pid=$!
# DELAY counts from the moment the run is journalled, when it starts on the files.
i=0
while [ ! -e "$journal/rollback.vesk" ] && [ $((i++)) -lt 6000 ]; do sleep 0.01; done
sleep "$delay"
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
done_before=$(grep -c '"status": "Done"' "$journal/rollback.vesk" 2>/dev/null || true)
still_there=$( (cd "$cards" && awk '{ print $2 }' "$made/before.md5" | while read -r f; do if [ -e "$f" ]; then echo; fi; done | wc -l) )
set +e
undo=$("$cli" undo "$journal" --to 0 2>&1); status=$?
set -e
(cd "$cards" && find . -name '*.mxf' -print0 | sort -z | xargs -0 md5sum) >"$made/after.md5"
left=""
[ -n "$dest" ] && left=$(find "$dest" -name '*.mxf' | wc -l)
hidden=$(find "$work" -name '.vesk-partial-*' -o -name '.rollback.vesk.*' | wc -l)
echo "$(df -T "$work" | awk 'NR==2 { print $2 }') $operation killed after ${delay} s: $still_there of 1000 originals under their names at the kill, $done_before recorded done"
echo "  undo: exit $status: $(echo "$undo" | head -c 160)"
if cmp -s "$made/before.md5" "$made/after.md5"; then echo "  held: every original back under its name, bytes equal"; else echo "  NOT HELD: originals differ"; diff "$made/before.md5" "$made/after.md5" | head -5; fi
[ -n "$dest" ] && echo "  media left at the destination: $left"
echo "  hidden files left: $hidden"
exit 0
