#!/usr/bin/env bash
# Installs everything the build and the tests need. Safe to run again: packages
# already present are left alone and SDL3 is rebuilt only when its install is missing.
set -euo pipefail

VANTREL_DEPS="${VANTREL_DEPS:-$HOME/.cache/vantrel-deps}"
SDL3_VERSION="3.2.10"
SDL3_PREFIX="$VANTREL_DEPS/sdl3"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git xz-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libglew-dev libopenal-dev libopenal1 libstb-dev libsquish-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
  libxss-dev libxkbcommon-dev libgl-dev libegl-dev libpulse-dev libasound2-dev
  libgl1-mesa-dri libglx-mesa0 mesa-utils xvfb xauth libxtst6
  clang libeigen3-dev zip
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup-deps: installing ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The mirror this machine already uses; the repository never names one itself.
configured_mirror() {
  local uri=""
  if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
    uri=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -v security | head -n1 || true)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(grep -E '^deb ' /etc/apt/sources.list | grep -v security | awk '{print $2}' | head -n1 || true)
  fi
  echo "$uri"
}

fetch_sdl3_source() {
  local work="$1" mirror
  mirror=$(configured_mirror)
  [ -n "$mirror" ] || { echo "setup-deps: no apt mirror configured" >&2; exit 1; }
  mkdir -p "$work/lists/partial" "$work/src"
  cat > "$work/sdl3.sources" <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local opts=(-o "Dir::Etc::sourcelist=$work/sdl3.sources" -o "Dir::Etc::sourceparts=/nonexistent"
              -o "Dir::State::Lists=$work/lists" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  (cd "$work/src" && apt-get "${opts[@]}" source --download-only "libsdl3=$SDL3_VERSION*" \
     || apt-get "${opts[@]}" source --download-only libsdl3)
}

build_sdl3() {
  if [ -f "$SDL3_PREFIX/lib/cmake/SDL3/SDL3Config.cmake" ]; then
    return
  fi
  local work
  work=$(mktemp -d)
  fetch_sdl3_source "$work"
  local tarball
  tarball=$(ls "$work"/src/libsdl3_*.orig.tar.* | head -n1)
  tar -xf "$tarball" -C "$work"
  local srcdir
  srcdir=$(find "$work" -maxdepth 1 -type d -name 'SDL3-*' | head -n1)
  cmake -S "$srcdir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$SDL3_PREFIX" -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_TEST_LIBRARY=OFF -DSDL_WAYLAND=OFF -DSDL_VULKAN=OFF -DSDL_GPU=OFF >/dev/null
  cmake --build "$work/build" -j "$(nproc)"
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}

install_packages
build_sdl3
echo "setup-deps: ready (SDL3 in $SDL3_PREFIX)"
