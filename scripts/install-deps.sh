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
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libqt6svg6
  libgl-dev
  # Publishing to an MQTT broker.
  libmosquitto-dev
  # The history store.
  libsqlite3-dev
  # Without a font the window shows no text.
  fonts-dejavu-core
)
test_packages=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev
  # The history store's shell, for its documented queries and tests.
  sqlite3
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth x11-apps imagemagick fonts-liberation2 adwaita-qt6
  # A private session bus for the desktop-notification tests.
  dbus-daemon
  # A broker of the tests' own, and the certificates for its TLS listener.
  mosquitto openssl
  desktop-file-utils appstream librsvg2-bin
  dpkg-dev file man-db bsdextrautils lintian devscripts
  # systemd-analyze, which checks the logger's user unit.
  systemd
)
windows_packages=(
  build-essential cmake ninja-build
  # The MinGW-w64 compiler, and GoogleTest's sources to build with it.
  g++-mingw-w64-x86-64 googletest
  nsis zip unzip
  # The Windows programs run under Wine, the window in Xvfb driven by xdotool.
  wine wine64 xvfb xauth xdotool
  # The end-to-end test's screenshot of the window.
  imagemagick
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
say() { echo "install-deps: $*"; }
if [[ ${#missing[@]} -eq 0 ]]; then
  say "the ${#packages[@]} packages for '$set_name' are installed"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp "${TMPDIR:-/tmp}/tolvexusb-install-deps.XXXXXX")
fail() {
  say "$1 failed; the end of its log, $log:"
  tail -n 40 "$log"
  exit 1
}

# The package manager's locks, and what to call them. Another apt (a fresh machine's automatic
# updates, say) holds one while it runs; apt-get gives up at once unless told to wait.
declare -A lock_names=(
  [/var/lib/dpkg/lock-frontend]="the dpkg frontend lock"
  [/var/lib/dpkg/lock]="the dpkg lock"
  [/var/lib/apt/lists/lock]="the package lists' lock"
  [/var/cache/apt/archives/lock]="the download folder's lock"
)
wait_seconds=600
# Prints "PID FILE" for a lock that some process holds, from the kernel's table of locks.
held_lock() {
  local file id pid
  for file in "${!lock_names[@]}"; do
    [[ -e $file ]] || continue
    id=$(stat -c '%Hd %Ld %i' "$file" | awk '{ printf "%02x:%02x:%s", $1, $2, $3 }')
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)
    if [[ -n $pid ]]; then
      echo "$pid $file"
      return 0
    fi
  done
  return 1
}
if holder=$(held_lock); then
  read -r pid file <<<"$holder"
  say "waiting up to $((wait_seconds / 60)) minutes for the package manager: $(cat "/proc/$pid/comm" 2>/dev/null || echo process) ($pid) holds ${lock_names[$file]}, $file"
  waited=0
  while held_lock >/dev/null; do
    ((waited < wait_seconds)) || fail "waiting for the package manager"
    sleep 2
    waited=$((waited + 2))
  done
fi

# A short line per stage and per tenth of it, counted from apt's and dpkg's lines against the
# number of packages; all their output goes to the log. A lock taken again meanwhile is waited for
# by apt-get itself.
apt_options=(-q -o "DPkg::Lock::Timeout=$wait_seconds" -o Dpkg::Use-Pty=0)
progress() {
  local total=$1 line got=0 unpacked=0 set_up=0 tenth shown_tenth=-1 shown_at=$SECONDS
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case $line in
      Get:*) got=$((got + 1)) ;;
      "Unpacking "*) unpacked=$((unpacked + 1)) ;;
      "Setting up "*) set_up=$((set_up + 1)) ;;
      *) continue ;;
    esac
    # Tenths of the downloads, then tenths of the installing (unpacked and set up).
    tenth=$((got * 10 / total))
    ((unpacked == 0)) || tenth=$((10 + (unpacked + set_up) * 5 / total))
    if ((tenth > shown_tenth || SECONDS - shown_at >= 20)); then
      if ((unpacked == 0)); then
        say "downloading: $got of $total"
      else
        say "installing: $unpacked of $total unpacked, $set_up set up"
      fi
      shown_tenth=$tenth shown_at=$SECONDS
    fi
  done
}

say "updating the package lists (log: $log)"
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update >>"$log" 2>&1 || fail "apt-get update"
total=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>>"$log" | grep -c '^Inst ') ||
  total=${#missing[@]}
say "installing ${#missing[@]} packages, $total with what they need"
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}" \
  2>>"$log" | progress "$total" || fail "apt-get install"
say "installed; the log is $log"
