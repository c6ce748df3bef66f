#!/usr/bin/env bash
# Builds and runs the libFuzzer target for the MXF header reader with clang, ASan and UBSan.
#
#   tests/fuzz/build.sh [OUTDIR]            build OUTDIR/regxml_fuzz (default build-fuzz)
#   tests/fuzz/build.sh OUTDIR run SECONDS  build, seed from the fixture media, and fuzz
#
# The corpus lives in OUTDIR/corpus, crashes in OUTDIR/crashes. Seeds are the first 64 KiB
# of the ffmpeg-made fixtures (made with tests/fixtures/make_fixtures.sh when missing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
out=$(mkdir -p "${1:-$src/build-fuzz}" && cd "${1:-$src/build-fuzz}" && pwd)
registers=${VESK_REGISTERS_DIR:-$src/../shared/registers}
registers=$(cd "$registers" && pwd)
cxx=${CXX_FUZZ:-clang++-16}

asm="$out/embedded_registers.S"
: > "$asm"
for name in Elements Groups Types Labels; do
  lower=$(echo "$name" | tr A-Z a-z)
  cat >> "$asm" <<ASM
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
echo '    .section .note.GNU-stack,"",@progbits' >> "$asm"

# clang 16 (Debian's clang-16) is the first whose C++20 support libstdc++ 12's <expected>
# accepts; it announces a concepts level just below the one the header checks for.
flags=(-std=gnu++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -g -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$src")
"$cxx" "${flags[@]}" "$here/regxml_fuzz.cpp" "$src"/core/mxf/regxml/*.cpp "$src/core/error.cpp" "$asm" \
  -lpugixml -lfmt -o "$out/regxml_fuzz"
echo "built $out/regxml_fuzz"

if [ "${2:-}" = run ]; then
  seconds=${3:-600}
  mkdir -p "$out/corpus" "$out/crashes" "$out/seeds"
  fixtures=${VESK_FIXTURES_DIR:-$out/fixtures}
  [ -d "$fixtures" ] || "$src/tests/fixtures/make_fixtures.sh" "$fixtures"
  find "$fixtures" -name '*.mxf' | while read -r f; do
    head -c 65536 "$f" > "$out/seeds/$(basename "$f")"
  done
  cd "$out"  # the job logs (fuzz-N.log) go to the working folder
  "$out/regxml_fuzz" "$out/corpus" "$out/seeds" -artifact_prefix="$out/crashes/" -max_len=65536 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -jobs="${FUZZ_JOBS:-1}" -workers="${FUZZ_JOBS:-1}"
fi
