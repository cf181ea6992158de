#!/usr/bin/env bash
# Installs everything the build and the tests need. Safe to run again: packages
# already present are left alone and SDL3 is rebuilt only when its install is
# missing. Prints one line per step; an interrupted run leaves nothing behind.
# Further Debian packages named as arguments are installed with the rest (the
# benchmarks' comparison libraries, say).
set -euo pipefail

# Absolute, since the SDL3 install is staged under a DESTDIR and moved.
VANTREL_DEPS="$(realpath -m "${VANTREL_DEPS:-$HOME/.cache/vantrel-deps}")"
# The upstream release we build; the Debian revision is whichever the
# configured mirror carries for it.
SDL3_VERSION="3.2.10"
SDL3_PREFIX="$VANTREL_DEPS/sdl3"
SDL3_STAMP="vantrel-build.txt"
# How long to wait for another apt or set-up run to finish, in seconds.
LOCK_WAIT_SECONDS=600

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git xz-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libglew-dev libopenal-dev libopenal1 libstb-dev libvorbis-dev libsquish-dev libgsl-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
  libxss-dev libxkbcommon-dev libgl-dev libegl-dev
  libwayland-dev libdecor-0-dev
  libgl1-mesa-dri libglx-mesa0 mesa-utils xvfb xauth libxtst6
  libcurl4-openssl-dev
  clang lld libeigen3-dev zip python3
  "$@"
)

# SDL3 as the engine uses it: video (X11 and Wayland, OpenGL through GLX or
# EGL), events, joystick, gamepad (with the virtual joystick, which needs the
# HIDAPI layer) and haptic. Sound goes through OpenAL and drawing through our
# own GL back end, so audio, the 2D renderer, GPU, camera and the rest are
# left out (SDL still compiles each subsystem's core, so this trims the
# back ends and their dependencies rather than most of the build).
SDL3_OPTIONS=(
  -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_STATIC=OFF
  -DSDL_VIDEO=ON -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_OPENGL=ON -DSDL_OPENGLES=ON
  -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_VIRTUAL_JOYSTICK=ON -DSDL_HAPTIC=ON
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_GPU=OFF -DSDL_CAMERA=OFF -DSDL_VULKAN=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DIALOG=OFF -DSDL_KMSDRM=OFF
)

step() {
  echo "setup-deps: $*"
}

fail() {
  echo "setup-deps: $*" >&2
  exit 1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  step "checking ${#PACKAGES[@]} Debian packages"
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    step "installing ${missing[*]}"
    local wait=(-o "DPkg::Lock::Timeout=$LOCK_WAIT_SECONDS")
    as_root apt-get "${wait[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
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

# Downloads Debian's source package of SDL3 $SDL3_VERSION into $1/src, through
# a private source list so the machine's own apt state is not touched.
fetch_sdl3_source() {
  local work="$1" mirror
  mirror=$(configured_mirror)
  [ -n "$mirror" ] || fail "no apt mirror configured"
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
  step "reading the SDL3 source index from $mirror (trixie)"
  apt-get "${opts[@]}" update -qq

  # apt pins a source package by its exact Debian version: pick the newest
  # Debian revision of the release we build.
  local versions version
  versions=$(apt-cache "${opts[@]}" showsrc libsdl3 | awk '/^Version:/ {print $2}')
  version=$(grep -E "^${SDL3_VERSION//./\\.}[+-]" <<<"$versions" | sort -V | tail -n1 || true)
  [ -n "$version" ] || fail "SDL3 $SDL3_VERSION is not in the trixie sources (found: ${versions:-none})"
  step "downloading the libsdl3 $version source package"
  (cd "$work/src" && apt-get "${opts[@]}" source --download-only -qq "libsdl3=$version")
}

build_sdl3() {
  # The stamp names the release and options of the install it sits in; it is
  # written last, so an install without it (or built another way) is redone.
  local stamp="SDL3 $SDL3_VERSION ${SDL3_OPTIONS[*]}"
  if [ "$(cat "$SDL3_PREFIX/$SDL3_STAMP" 2>/dev/null)" = "$stamp" ]; then
    step "SDL3 $SDL3_VERSION already built in $SDL3_PREFIX"
    return
  fi
  # Leftovers of a run that was killed outright; the lock keeps a run in
  # progress from losing its folder here.
  rm -rf "$VANTREL_DEPS"/.sdl3-build.*
  # The temporary build lives beside the install, so the finished install is
  # moved into place in one step and an interrupted run never leaves a half
  # install that looks complete.
  work=$(mktemp -d "$VANTREL_DEPS/.sdl3-build.XXXXXX")
  fetch_sdl3_source "$work"

  step "unpacking"
  local tarball srcdir
  tarball=$(ls "$work"/src/libsdl3_"$SDL3_VERSION"*.orig.tar.* 2>/dev/null | head -n1 || true)
  [ -n "$tarball" ] || fail "the libsdl3 source package has no $SDL3_VERSION tarball"
  tar -xf "$tarball" -C "$work"
  srcdir="$work/SDL3-$SDL3_VERSION"
  [ -d "$srcdir" ] || fail "the tarball has no SDL3-$SDL3_VERSION folder"

  step "configuring SDL3 (video, events, joystick, gamepad, haptic)"
  if ! cmake -S "$srcdir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$SDL3_PREFIX" "${SDL3_OPTIONS[@]}" > "$work/configure.log" 2>&1; then
    tail -n 40 "$work/configure.log" >&2
    fail "configuring SDL3 failed"
  fi
  local jobs
  jobs=$(nproc)
  step "building SDL3 with $jobs jobs"
  cmake --build "$work/build" -j "$jobs"
  step "installing SDL3 into $SDL3_PREFIX"
  DESTDIR="$work/stage" cmake --install "$work/build" > /dev/null
  echo "$stamp" > "$work/stage$SDL3_PREFIX/$SDL3_STAMP"
  # Programs running from an older install keep their mapped library; the
  # old folder is only renamed away before the new one takes its place.
  if [ -e "$SDL3_PREFIX" ]; then
    mv "$SDL3_PREFIX" "$work/previous"
  fi
  mv "$work/stage$SDL3_PREFIX" "$SDL3_PREFIX"
}

work=""
cleanup() {
  if [ -n "$work" ]; then
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

install_packages
mkdir -p "$VANTREL_DEPS"
# One SDL3 build at a time per dependency folder: a second run waits, then
# finds the install.
exec 9> "$VANTREL_DEPS/.setup.lock"
if ! flock -n 9; then
  step "waiting for another set-up run to finish"
  flock -w "$LOCK_WAIT_SECONDS" 9 || fail "another set-up run still holds $VANTREL_DEPS/.setup.lock"
fi
build_sdl3
step "ready (SDL3 in $SDL3_PREFIX)"
