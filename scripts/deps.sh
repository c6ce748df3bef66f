#!/usr/bin/env bash
# Installs what the build, the application and the tests need and is not on the machine yet:
# Debian packages with apt-get (the package lists are refreshed once, only when something is
# missing) and npm packages from the lockfile. Safe to run again: it does nothing, and reaches
# no network, when all is there, so an offline machine that has everything builds as well.
#
#   deps.sh            what the build and the tests need
#   deps.sh build      only what `make install` and `make package` need (no test tools)
#   deps.sh bench      + the peers the benchmarks compare against
#   deps.sh fuzz       + clang with libFuzzer and the sanitizer runtimes
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake pkg-config dpkg-dev
  libpugixml-dev libpcre2-dev libicu-dev nlohmann-json3-dev libfmt-dev libsqlite3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev zlib1g-dev imagemagick
  libxxhash-dev libssl-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg mediainfo xvfb x11-utils xdotool chromium nodejs npm lintian appstream
  webkit2gtk-driver dbus-daemon bash-completion xxhash bindfs
  # Drives media lives on, mounted by the file-operation tests with FUSE: exFAT, FAT32, NTFS
  # and a network share (sshfs to an sshd on 127.0.0.1).
  fuse3 exfat-fuse exfatprogs fusefat dosfstools ntfs-3g sshfs openssh-server openssh-client
)
packages=("${build_packages[@]}")
with_tests=1
for group in "$@"; do
  case $group in
    build) with_tests=0 ;;
    bench) packages+=(time hyperfine jq) ;;
    fuzz) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;  # llvm-16: the symbolizer for crash reports
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done
[ $with_tests -eq 1 ] && packages+=("${test_packages[@]}")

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

# The npm packages are there when every package of the lockfile (the build's own only, with
# `build`) is installed at its locked version; file dates say nothing after a fresh checkout.
npm_packages_present() {
  [ -d node_modules ] && cmake -DWITH_DEV="$1" -P scripts/npm_packages_present.cmake >/dev/null
}

if [ -f package-lock.json ] && ! npm_packages_present "$with_tests"; then
  echo "Installing npm packages from the lockfile"
  npm ci --no-audit --no-fund --loglevel=error
fi
