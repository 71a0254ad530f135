#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The history store after SIGKILL: RUNS times, tolvexusb-decode --port logs the simulated meter at
# its pace into a fresh store and is killed after a random 1.5 to 6 s; the readings it printed and
# the readings in the store are counted. At most one status tick (1.2 s, six readings) may be
# missing. Prints one line per run and the most that one run lost (docs/performance.md).
#
#   bench/store_kill.sh [BUILD_DIR [RUNS]]      # build, 50
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-50}

work=$(mktemp -d)
sim_pid=""
cleanup() {
    [[ -z $sim_pid ]] || kill "$sim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/Halvorn"

"$build/tolvexusb-sim" --port 3 --voltage-ramp 600 > "$work/sim.out" &
sim_pid=$!
until [[ -s $work/sim.out ]]; do sleep 0.05; done

store=$XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite
worst=0
for ((run = 1; run <= runs; ++run)); do
    rm -f "$store" "$store-wal" "$store-shm"
    "$build/tolvexusb-decode" --port 3 > "$work/printed" 2> "$work/said" &
    decoder=$!
    sleep "$(awk -v seed="$run" 'BEGIN { srand(seed); printf "%.3f", 1.5 + 4.5 * rand() }')"
    kill -KILL "$decoder"
    wait "$decoder" 2>/dev/null || true
    printed=$(wc -l < "$work/printed")
    stored=$(sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM reading" 2>/dev/null || echo 0)
    lost=$((printed - stored))
    ((lost > worst)) && worst=$lost
    echo "run $run: printed $printed, stored $stored, lost $lost"
done
echo "most lost in one run: $worst readings (one status tick is about 6)"
