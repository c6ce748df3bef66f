#!/usr/bin/env bash
# Builds the .deb from BUILD with CPack, unpacks it into a scratch root with dpkg-deb, checks the
# installed layout, runs the installed vesk-cli on a fixture and starts the installed vesk under
# Xvfb until its window "Quorel | Vesk" appears.
#
#   deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH
set -euo pipefail
build=${1:?usage: deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH}
fixtures=${2:?}
source "${3:?}"

require_xvfb xwininfo
cd "$build"
cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/vesk_*.deb | head -n1)
[ -f "$deb" ] || fail "no .deb produced"
info=$(dpkg-deb --info "$deb")
grep -q "Depends: .*libwebkit2gtk-4.1" <<<"$info" || fail "the package does not depend on WebKitGTK: $info"
dpkg-deb -x "$deb" "$work/root"

for f in usr/bin/vesk usr/bin/vesk-cli usr/share/applications/vesk.desktop \
         usr/share/metainfo/com.quorelworks.Vesk.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/vesk.png usr/share/icons/hicolor/48x48/apps/vesk.png; do
  [ -e "$work/root/$f" ] || fail "missing $f in the package"
done
grep -q "^MimeType=.*inode/directory" "$work/root/usr/share/applications/vesk.desktop" || fail "desktop entry lacks inode/directory"
[ ! -e "$work/root/usr/bin/vesk-webhost" ] || fail "the test web host must not be packaged"

video=$(ls "$fixtures"/road/*V01*.mxf | head -n1)
out=$("$work/root/usr/bin/vesk-cli" inspect "$video")
grep -q '"package_name":"A001_C003_0314_10h22m33s"' <<<"$out" || fail "installed vesk-cli inspect gave: $out"

start_xvfb
start_vesk "$work/root/usr/bin/vesk"
wait_for_window "Quorel | Vesk"
echo "installed vesk opened window $window (${width} x ${height})"
echo "PASS"
