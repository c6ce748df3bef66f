#!/usr/bin/env bash
# Builds the .deb from BUILD with CPack, checks it with lintian (no errors, no warnings),
# unpacks it into a scratch root with dpkg-deb, checks the installed layout (the registers once,
# in the private library both programs load; the desktop files named after the application id;
# valid AppStream metainfo), runs the installed vesk-cli (--help, --version, inspect of a
# fixture) and starts the installed vesk under Xvfb until its window "Quorel | Vesk" appears,
# keeping a screenshot of it as the metainfo's screenshot.
#
#   deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH
set -euo pipefail
build=${1:?usage: deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH}
fixtures=${2:?}
source "${3:?}"

require_xvfb xwininfo import lintian appstreamcli
app_id=com.quorelworks.Vesk
cd "$build"
cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/vesk_*.deb | head -n1)
[ -f "$deb" ] || fail "no .deb produced"
info=$(dpkg-deb --info "$deb")
grep -q "Depends: .*libwebkit2gtk-4.1" <<<"$info" || fail "the package does not depend on WebKitGTK: $info"
version=$(dpkg-deb --field "$deb" Version)

# Every tag of error or warning severity fails the test; the report is printed either way.
lintian_out=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian reports errors or warnings:"$'\n'"$lintian_out"
grep -E '^[EW]: ' <<<"$lintian_out" && fail "lintian reports errors or warnings"
echo "lintian: ${lintian_out:-clean}"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
library=$(cd "$root" && ls usr/lib/*/vesk/libvesk-registers.so usr/lib/vesk/libvesk-registers.so 2>/dev/null | head -n1 || true)
[ -n "$library" ] || fail "no private library libvesk-registers.so in the package"
for f in usr/bin/vesk usr/bin/vesk-cli "$library" \
         usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/$app_id.png usr/share/icons/hicolor/48x48/apps/$app_id.png \
         usr/share/doc/vesk/copyright usr/share/doc/vesk/changelog.gz \
         usr/share/man/man1/vesk.1.gz usr/share/man/man1/vesk-cli.1.gz \
         usr/share/bash-completion/completions/vesk-cli usr/share/zsh/vendor-completions/_vesk-cli; do
  [ -e "$root/$f" ] || fail "missing $f in the package"
done
grep -q "^MimeType=.*inode/directory" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry lacks inode/directory"
grep -q "^Icon=$app_id$" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry's icon is not $app_id"
[ ! -e "$root/usr/bin/vesk-webhost" ] || fail "the test web host must not be packaged"

# The registers are in the shared library only.
marker="SMPTE METADATA REGISTER"
grep -qa "$marker" "$root/$library" || fail "the registers are not in libvesk-registers.so"
for program in vesk vesk-cli; do
  ! grep -qa "$marker" "$root/usr/bin/$program" || fail "$program still holds a copy of the registers"
done

appstream_out=$(appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate --pedantic failed:"$'\n'"$appstream_out"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"
bash -n "$root/usr/share/bash-completion/completions/vesk-cli" || fail "bash completion does not parse"
if command -v zsh >/dev/null; then zsh -n "$root/usr/share/zsh/vendor-completions/_vesk-cli" || fail "zsh completion does not parse"; fi

cli=$root/usr/bin/vesk-cli
help=$("$cli" --help 2>"$work/help.err") || fail "vesk-cli --help exited $?"
grep -q "inspect" <<<"$help" || fail "vesk-cli --help lists no commands: $help"
[ ! -s "$work/help.err" ] || fail "vesk-cli --help wrote to standard error: $(cat "$work/help.err")"
[ "$("$cli" --version)" = "vesk-cli $version" ] || fail "vesk-cli --version gave '$("$cli" --version)', not 'vesk-cli $version'"

video=$(ls "$fixtures"/road/*V01*.mxf | head -n1)
out=$("$cli" inspect "$video")
grep -q '"package_name":"A001_C003_0314_10h22m33s"' <<<"$out" || fail "installed vesk-cli inspect gave: $out"

start_xvfb
start_vesk "$root/usr/bin/vesk"
wait_for_window "Quorel | Vesk"
echo "installed vesk opened window $window (${width} x ${height})"
mkdir -p "$build/test-artifacts"
shot="$build/test-artifacts/$app_id-screenshot.png"
wait_until_drawn "$shot" 64 || fail "the installed vesk stayed blank"
import -window "$window" "$shot" || fail "no screenshot of window $window"
echo "screenshot $shot"
echo "PASS"
