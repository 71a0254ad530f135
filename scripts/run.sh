#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, and starts TolvexUSB. When no meter answers on the configured
# port, it starts the meter simulator and runs the program in a private demo profile instead.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
repo=$PWD
bash scripts/install-deps.sh run
build="$repo/${BUILD_DIR:-build}"
# Only the window and the simulator: the tests, tools and benchmarks are for test.sh. A folder
# configured before (by test.sh, say) keeps its options.
targets=(tolvexusb tolvexusb-sim)
if [[ -f $build/CMakeCache.txt ]]; then
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
  PRESET=run BUILD_DIR=$build BUILD_TARGETS="${targets[*]}" bash scripts/build.sh
fi
cd "$caller_dir"

# The stored port number and the device it opens, as the program itself finds them (no device
# for a number outside 1 to 9).
port=1 device=
read -r port device < <("$build/tolvexusb" --show-port) || true

# Prints its arguments as one paragraph within 80 columns, whatever the paths in it.
say() {
  printf '%s\n' "$*" | awk -f "$repo/scripts/wrap.awk"
}

# True when bytes arrive from the device within a few seconds at the meter's line settings.
meter_answers() {
  local dev=$1
  [[ -c $dev && -r $dev && -w $dev ]] || return 1
  local got
  got=$(timeout 3 bash -c 'stty -F "$1" 19200 cs8 -parenb -cstopb -crtscts -ixon -ixoff clocal raw -echo 2>/dev/null && head -c 1 "$1"' _ "$dev" 2>/dev/null | wc -c) || true
  [[ ${got:-0} -gt 0 ]]
}

if [[ -n $device ]] && meter_answers "$device"; then
  exec "$build/tolvexusb"
fi

if [[ ! -x $build/tolvexusb-sim ]]; then
  say "No meter answers on port $port, and the simulator is not built; starting without a meter." >&2
  exec "$build/tolvexusb"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/tolvexusb-demo.XXXXXX")
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$demo/config"
XDG_CONFIG_HOME="$demo/config" "$build/tolvexusb-sim" --port 1 --drift 2 >"$demo/sim.out" 2>"$demo/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
  [[ -s $demo/sim.out && -L $demo/config/Halvorn/com1 ]] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -L $demo/config/Halvorn/com1 ]]; then
  echo "The simulator did not start:" >&2
  cat "$demo/sim.err" >&2
  exit 1
fi

say "No meter answers on port $port (${device:-no device}): running a demo."
say "  simulated meter: $(head -n 1 "$demo/sim.out"), linked as port 1 in a private profile" \
  "($demo/config); your own settings are not touched. Records are written to $caller_dir."
XDG_CONFIG_HOME="$demo/config" "$build/tolvexusb"
