#!/usr/bin/env bash
# Installs what the build, the application and the tests need and is not on the machine yet:
# Debian packages with apt-get (the package lists are refreshed once, only when something is
# missing) and npm packages from the lockfile. Safe to run again: it does nothing when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libpugixml-dev libpcre2-dev nlohmann-json3-dev libfmt-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev zlib1g-dev
  ffmpeg mediainfo xvfb x11-utils xdotool imagemagick chromium nodejs npm
  webkit2gtk-driver dbus-daemon
)
# Extra groups, asked for by name: `deps.sh bench` (the peers the benchmarks compare against),
# `deps.sh fuzz` (clang with libFuzzer and the sanitizer runtimes).
for group in "$@"; do
  case $group in
    bench) packages+=(time) ;;
    fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from elsewhere than Debian (the machine image ships its own).
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "Installing npm packages from the lockfile"
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
