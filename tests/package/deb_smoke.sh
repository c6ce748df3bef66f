#!/usr/bin/env bash
# Builds the .deb from BUILD with CPack, checks it with lintian (no errors, no warnings),
# unpacks it into a scratch root with dpkg-deb, checks the installed layout (the registers once,
# in the private library both programs load; the desktop files named after the application id;
# valid AppStream metainfo), runs the installed vesk-cli (--help, --version, inspect of a
# fixture) and starts the installed vesk under Xvfb until its window "Quorel | Vesk" appears,
# keeping a screenshot of it as the metainfo's screenshot.
#
# Also: vesk-cli is a package of its own without the desktop stack and vesk depends on it, two
# builds compare equal, the programs carry no .comment section, and the desktop starts the
# application through its D-Bus service.
#
#   deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH
set -euo pipefail
build=${1:?usage: deb_smoke.sh BUILD FIXTURES XVFB_SESSION_SH}
fixtures=${2:?}
source "${3:?}"

require_xvfb xwininfo import lintian appstreamcli xmllint readelf cmp dbus-daemon gdbus
app_id=com.quorelworks.Vesk
cd "$build"
# Dated as a release build dates them, so that two runs of cpack can be compared byte for byte.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1767225600}
cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/vesk_*.deb | head -n1)
cli_deb=$(ls "$work"/pkg/vesk-cli_*.deb | head -n1)
[ -f "$deb" ] || fail "no vesk .deb produced"
[ -f "$cli_deb" ] || fail "no vesk-cli .deb produced"
version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
cli_depends=$(dpkg-deb --field "$cli_deb" Depends)
grep -q "libwebkit2gtk-4.1" <<<"$depends" || fail "vesk does not depend on WebKitGTK: $depends"
grep -q "vesk-cli (= $version)" <<<"$depends" || fail "vesk does not depend on its vesk-cli: $depends"
! grep -qE "webkit|gtk|gdk|javascriptcore|sqlite" <<<"$cli_depends" || fail "vesk-cli pulls in the desktop stack: $cli_depends"
for package in "$deb" "$cli_deb"; do
  echo "$(basename "$package"): $(stat -c %s "$package") bytes, Installed-Size $(dpkg-deb --field "$package" Installed-Size) KiB," \
       "$(dpkg-deb --field "$package" Depends | tr ',' '\n' | grep -c .) direct dependencies"
done

# A second build from the same tree gives the same bytes.
cpack -G DEB -B "$work/pkg2" >"$work/cpack2.log" 2>&1 || { cat "$work/cpack2.log"; fail "second cpack failed"; }
for package in "$deb" "$cli_deb"; do
  cmp "$package" "$work/pkg2/$(basename "$package")" || fail "$(basename "$package") differs between two builds"
done

# Every tag of error or warning severity fails the test; the report is printed either way.
lintian_out=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" "$cli_deb" 2>&1) ||
  fail "lintian reports errors or warnings:"$'\n'"$lintian_out"
grep -E '^[EW]: ' <<<"$lintian_out" && fail "lintian reports errors or warnings"
echo "lintian: ${lintian_out:-clean}"
# Nor any of its informational tags (.comment sections, an override that no longer matches).
lintian_info=$(lintian -I --tag-display-limit 0 "$deb" "$cli_deb" 2>&1 | grep -E '^[IP]: ' || true)
[ -z "$lintian_info" ] || fail "lintian reports:"$'\n'"$lintian_info"

dpkg-deb -x "$cli_deb" "$work/cli-root"
dpkg-deb -x "$cli_deb" "$work/root"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
# The command line tool stands alone: nothing of the desktop application is in its package.
[ ! -e "$work/cli-root/usr/bin/vesk" ] || fail "vesk-cli's package holds the desktop application"
[ -e "$work/cli-root/usr/share/doc/vesk-cli/copyright" ] || fail "vesk-cli's package has no copyright file"
for program in usr/bin/vesk usr/bin/vesk-cli; do
  ! readelf -S "$root/$program" | grep -q '\.comment' || fail "$program keeps its .comment section"
done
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
grep -q "^DBusActivatable=true$" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry is not D-Bus activatable"
service=$root/usr/share/dbus-1/services/$app_id.service
[ -f "$service" ] || fail "no D-Bus service file"
grep -q "^Name=$app_id$" "$service" || fail "the D-Bus service is not named $app_id: $(cat "$service")"
grep -q "^Exec=/usr/bin/vesk --gapplication-service$" "$service" || fail "the D-Bus service starts: $(cat "$service")"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is not well-formed"
[ ! -e "$root/usr/bin/vesk-webhost" ] || fail "the test web host must not be packaged"

# The registers are in the shared library only.
marker="SMPTE METADATA REGISTER"
grep -qa "$marker" "$root/$library" || fail "the registers are not in libvesk-registers.so"
for program in vesk vesk-cli; do
  ! grep -qa "$marker" "$root/usr/bin/$program" || fail "$program still holds a copy of the registers"
done

# Off the network and on it (where the validator follows links; the metainfo has none that lead nowhere).
for net in --no-net ""; do
  appstream_out=$(appstreamcli validate --pedantic $net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate --pedantic $net failed:"$'\n'"$appstream_out"
done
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
stop_group "$app_pid"

# ---- Started through D-Bus activation alone, as the desktop starts a DBusActivatable application ----
# A bus of the test's own whose service folder holds the packaged service file, its Exec
# pointing into the unpacked root; the application is started by Activate alone.
mkdir -p "$work/services"
sed "s|^Exec=/usr/bin/vesk |Exec=$root/usr/bin/vesk |" "$service" >"$work/services/$app_id.service"
cat >"$work/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
EOF
HOME="$work/home" VESK_MEMORY_DB="$work/home/vesk.db" \
  dbus-daemon --config-file="$work/session.conf" --nofork --print-address=3 3>"$work/bus.address" 2>"$work/bus.log" &
started_pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
[ -s "$work/bus.address" ] || fail "the test's session bus did not start: $(cat "$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
object=/${app_id//./\/}
gdbus call --session --timeout 60 --dest "$app_id" --object-path "$object" \
  --method org.freedesktop.Application.Activate '{}' >"$work/activate.log" 2>&1 ||
  fail "Activate through the bus failed: $(cat "$work/activate.log" "$work/bus.log")"
app_pid=""
wait_for_window "Quorel | Vesk"
bus_pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID "$app_id" | grep -oE '[0-9]+' | tail -n1)
[ -n "$bus_pid" ] && started_pids+=("$bus_pid")
echo "activated through the bus: window $window of process $bus_pid"
echo "PASS"
