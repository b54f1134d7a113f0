#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  nlohmann-json3-dev libcbor-dev libzstd-dev libssl-dev libfmt-dev libpcre2-dev libtsl-ordered-map-dev libmimalloc-dev
  xvfb xdotool x11-apps python3
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev libfontconfig-dev fonts-noto-cjk fonts-dejavu-core libunibreak-dev
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
