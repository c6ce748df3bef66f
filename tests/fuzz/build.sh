#!/usr/bin/env bash
# Builds and runs the libFuzzer targets with clang, ASan and UBSan:
#   regxml_fuzz        the MXF header reader (bytes of a file → RegXML)
#   parse_regxml_fuzz  the RegXML interpretation (document → metadata record)
#   rollback_fuzz      the rollback file reader (history and older per-run layout)
#   convention_fuzz    the stored naming convention reader
#
#   tests/fuzz/build.sh [OUTDIR]                 build every target into OUTDIR (default build-fuzz)
#   tests/fuzz/build.sh OUTDIR run SECONDS       build, seed, and fuzz every target for SECONDS
#   tests/fuzz/build.sh OUTDIR run SECONDS T...  the same for the named targets only
#
# The targets run at the same time, each in fork mode with FUZZ_JOBS children (default 1), so
# `run` takes SECONDS of wall time and 4 × FUZZ_JOBS cores. Per target: corpus in
# OUTDIR/corpus/T, seeds in OUTDIR/seeds/T, crashes in OUTDIR/crashes/T, log in OUTDIR/T.log.
# Seeds: the first 64 KiB of the fixture media; their RegXML from `vesk-cli regxml` (with the
# file size in front); rollback files made by `vesk-cli rename`/`undo` on fixture copies, also
# in the older per-run layout; and the hand-written forms in tests/fuzz/seeds. The fixtures come
# from VESK_FIXTURES_DIR or are made; the CLI from VESK_CLI or is built in OUTDIR/cli.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
out=$(mkdir -p "${1:-$src/build-fuzz}" && cd "${1:-$src/build-fuzz}" && pwd)
registers=${VESK_REGISTERS_DIR:-$src/../shared/registers}
registers=$(cd "$registers" && pwd)
cxx=${CXX_FUZZ:-clang++-16}
targets=(regxml_fuzz parse_regxml_fuzz rollback_fuzz convention_fuzz)

# The dictionary table the reader reads at start, made of the registers by the build's own
# program (plain, without sanitizers: it only runs here).
table_tool=("$src"/tools/register-table/register_table.cpp "$src"/core/error.cpp "$src"/core/utf8.cpp)
for s in dictionary dictionary_builder dictionary_table register_document element_tree plain_xml klv labels_register; do
  table_tool+=("$src/core/mxf/regxml/$s.cpp")
done
table="$out/register_table.bin"
stale_table=0
for s in "${table_tool[@]}" "$registers"/*.xml; do [ "$table" -nt "$s" ] || stale_table=1; done
if [ $stale_table -eq 1 ]; then
  "$cxx" -std=gnu++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -I"$src" "${table_tool[@]}" -lpugixml -lfmt \
    -o "$out/register-table"
  "$out/register-table" "$registers/Elements.xml" "$registers/Groups.xml" "$registers/Types.xml" \
    "$registers/Labels.xml" "$table"
fi

asm="$out/embedded_registers.S"
: > "$asm.new"
for name in Elements Groups Types Labels; do
  lower=$(echo "$name" | tr A-Z a-z)
  cat >> "$asm.new" <<ASM
    .section .rodata.vesk_$lower,"a",@progbits
    .balign 16
    .globl vesk_register_${lower}_begin
vesk_register_${lower}_begin:
    .incbin "$registers/$name.xml"
    .globl vesk_register_${lower}_end
vesk_register_${lower}_end:
    .byte 0
ASM
done
cat >> "$asm.new" <<ASM
    .section .rodata.vesk_table,"a",@progbits
    .balign 16
    .globl vesk_register_table_begin
vesk_register_table_begin:
    .incbin "$table"
    .globl vesk_register_table_end
vesk_register_table_end:
    .byte 0
ASM
echo '    .section .note.GNU-stack,"",@progbits' >> "$asm.new"
cmp -s "$asm.new" "$asm" && rm "$asm.new" || mv "$asm.new" "$asm"

# clang 16 (Debian's clang-16) is the first whose C++20 support libstdc++ 12's <expected>
# accepts; it announces a concepts level just below the one the header checks for.
common=(-std=gnu++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -g -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined -I"$src" $(pkg-config --cflags libpcre2-8))
libs=(-lpugixml -lfmt -licuuc $(pkg-config --libs libpcre2-8))

# The core modules the readers live in, compiled once (sanitizers and coverage, no fuzzer
# main) and linked into every target; an object is rebuilt when its source is newer.
mkdir -p "$out/obj"
sources=("$src"/core/*.cpp "$src"/core/mxf/regxml/*.cpp "$src"/core/mxf/*.cpp "$src"/core/analysis/*.cpp
         "$src"/core/naming/*.cpp "$src"/core/rollback/*.cpp)
objects=()
stale=()
for s in "${sources[@]}"; do
  o="$out/obj/$(realpath --relative-to="$src" "$s" | tr / _).o"
  objects+=("$o")
  [ "$o" -nt "$s" ] || stale+=("$s")
done
objects+=("$out/obj/embedded_registers.o")
[ "$out/obj/embedded_registers.o" -nt "$asm" ] && [ "$out/obj/embedded_registers.o" -nt "$table" ] ||
  "$cxx" -c "$asm" -o "$out/obj/embedded_registers.o"
export cxx src out
printf '%s\n' "${stale[@]}" | { grep . || true; } | xargs -r -P "${FUZZ_BUILD_JOBS:-4}" -I{} sh -c \
  'o="$out/obj/$(realpath --relative-to="$src" "{}" | tr / _).o"; "$cxx" "$@" -c "{}" -o "$o"' _ \
  "${common[@]}" -fsanitize=fuzzer-no-link,address,undefined
for t in "${targets[@]}"; do
  "$cxx" "${common[@]}" -fsanitize=fuzzer,address,undefined "$here/$t.cpp" "${objects[@]}" "${libs[@]}" -o "$out/$t"
  echo "built $out/$t"
done

[ "${2:-}" = run ] || exit 0
seconds=${3:-600}
shift $(( $# < 3 ? $# : 3 ))
[ $# -eq 0 ] || targets=("$@")

fixtures=${VESK_FIXTURES_DIR:-$out/fixtures}
[ -d "$fixtures" ] || "$src/tests/fixtures/make_fixtures.sh" "$fixtures"
cli=${VESK_CLI:-}
if [ -z "$cli" ]; then
  cmake -S "$src" -B "$out/cli" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF > "$out/cli.log"
  cmake --build "$out/cli" -j"${FUZZ_BUILD_JOBS:-4}" --target vesk-cli >> "$out/cli.log"
  cli="$out/cli/vesk-cli"
fi

seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{regxml_fuzz,parse_regxml_fuzz,rollback_fuzz,convention_fuzz}
n=0
while read -r f; do
  n=$((n + 1))
  head -c 65536 "$f" > "$seeds/regxml_fuzz/$n.mxf"
  # parse_regxml_fuzz reads a little-endian file size before the document.
  size=$(stat -c %s "$f")
  { perl -e 'print pack("Q<", shift)' "$size"; "$cli" regxml "$f"; } > "$seeds/parse_regxml_fuzz/$n.xml" || rm -f "$seeds/parse_regxml_fuzz/$n.xml"
done < <(find "$fixtures" -name '*.mxf' | sort)

# Real rollback files: an in-place rename, its undo and a second rename; a copy run.
work=$(mktemp -d "$out/rollback-seeds.XXXXXX")
trap 'rm -rf "$work"' EXIT
for d in "$fixtures"/*/; do
  name=$(basename "$d")
  cp -r "$d" "$work/$name"
  "$cli" rename "$work/$name" > /dev/null 2>&1 || true
  [ -f "$work/$name/rollback.vesk" ] || continue
  cp "$work/$name/rollback.vesk" "$seeds/rollback_fuzz/$name-rename.vesk"
  "$cli" undo "$work/$name" --to 0 > /dev/null 2>&1 || true
  "$cli" rename "$work/$name" > /dev/null 2>&1 || true
  cp "$work/$name/rollback.vesk" "$seeds/rollback_fuzz/$name-undo-rename.vesk"
  jq '.runs[0]' "$work/$name/rollback.vesk" > "$seeds/rollback_fuzz/$name-per-run.vesk"
  mkdir -p "$work/$name-dest"
  "$cli" rename --dest "$work/$name-dest" --operation copy "$work/$name" > /dev/null 2>&1 || true
  [ -f "$work/$name/rollback.vesk" ] && cp "$work/$name/rollback.vesk" "$seeds/rollback_fuzz/$name-copy.vesk"
done
cp "$here"/seeds/rollback/* "$seeds/rollback_fuzz/"
cp "$here"/seeds/convention/* "$seeds/convention_fuzz/"

cd "$out"  # fork mode writes its job logs to the working folder
# Crash reports name functions and lines only through clang's own symbolizer (Debian's llvm-16
# installs it under a versioned name, which the sanitizers do not look for).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  for s in /usr/lib/llvm-16/bin/llvm-symbolizer "$(command -v llvm-symbolizer-16 || true)"; do
    [ -x "$s" ] && { export ASAN_SYMBOLIZER_PATH=$s UBSAN_SYMBOLIZER_PATH=$s; break; }
  done
  [ -n "${ASAN_SYMBOLIZER_PATH:-}" ] || echo "build.sh: no llvm-symbolizer-16; crash reports will lack names and lines" >&2
fi
pids=()
for t in "${targets[@]}"; do
  mkdir -p "corpus/$t" "crashes/$t"
  extra=()
  case $t in
    regxml_fuzz) extra=(-max_len=65536) ;;
    parse_regxml_fuzz) extra=(-max_len=262144) ;;
    rollback_fuzz | convention_fuzz) extra=(-dict="$here/json.dict" -max_len=16384) ;;
  esac
  "./$t" "corpus/$t" "seeds/$t" -artifact_prefix="crashes/$t/" "${extra[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -fork="${FUZZ_JOBS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 > "$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  t=${targets[$i]}
  echo "$t: $(grep -E '^#[0-9]+: cov' "$t.log" | tail -1)"
  echo "$t: $(ls "crashes/$t" | wc -l) artifacts in $out/crashes/$t"
done
exit $status
