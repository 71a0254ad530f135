#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages the scripts need.
#   install-deps.sh run    what building and running the program and the simulator needs
#   install-deps.sh test   all that, and what the tests, checks and package build need (default)
#   install-deps.sh windows  what cross-building the Windows programs and the installer needs, and
#                            running their tests under Wine
set -euo pipefail
set_name=${1:-test}

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libqt6svg6 qt6-charts-dev
  # Qt Charts' CMake package needs Qt OpenGL's, which Debian 12 ships apart from qt6-base-dev.
  libqt6opengl6-dev
  libgl-dev
  # Without a font the window shows no text.
  fonts-dejavu-core
)
test_packages=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth x11-apps imagemagick fonts-liberation2 adwaita-qt6
  desktop-file-utils appstream librsvg2-bin
  dpkg-dev file man-db bsdextrautils lintian devscripts
)
windows_packages=(
  build-essential cmake ninja-build
  # The MinGW-w64 compiler, and GoogleTest's sources to build with it.
  g++-mingw-w64-x86-64 googletest
  nsis zip unzip
  # The Windows programs run under Wine, the window in Xvfb driven by xdotool.
  wine wine64 xvfb xauth xdotool
)

case $set_name in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  *) echo "usage: install-deps.sh [run|test|windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
