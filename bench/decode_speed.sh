#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tolvexusb-decode against a bare read loop over the same capture (tolvex_read_floor): record
# lines, --stats, --display and --csv, each the median wall time of RUNS runs, output thrown
# away, and the floor's time as a share of it (docs/performance.md).
#
#   bench/decode_speed.sh [BUILD_DIR [FRAMES [RUNS]]]      # build, 420000 (a day), 11
#
# Pin it to a core for steadier figures: taskset -c 3 bench/decode_speed.sh
set -euo pipefail

build=${1:-build}
frames=${2:-420000}
runs=${3:-11}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
capture="$work/capture.bin"
"$build/bench/tolvex_capture_maker" "$frames" "$capture"
cat "$capture" > /dev/null  # into the page cache, as for every run after the first

# One run of a command: "wall cpu" in seconds, cpu being user and system time together (on a
# busy machine the wall time also holds the time spent waiting for a core).
run_s() {
    local TIMEFORMAT='%3R %3U %3S' times
    times=$({ time "$@" > /dev/null 2> /dev/null; } 2>&1)
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<< "$times"
}

# The median of column `1` or `2` of the lines on standard input, in milliseconds.
median_ms() {
    awk -v c="$1" '{ print $c }' | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.0f", t[int((NR + 1) / 2)] * 1000 }'
}

percent() {
    awk -v f="$1" -v t="$2" 'BEGIN { printf "%.0f %%", 100 * f / t }'
}

echo "$frames frames, $(stat -c %s "$capture") bytes, median of $runs runs each, in ms"
printf '%-13s %6s %6s %6s %6s %9s %9s\n' "" wall cpu "floor" "floor" "floor/" "floor/"
printf '%-13s %6s %6s %6s %6s %9s %9s\n' "" "" "" wall cpu "this wall" "this cpu"
# The floor runs right before each run of the decoder, so that both see the same load.
for form in "record lines" --stats --display --csv; do
    args=()
    [[ $form == --* ]] && args=("$form")
    floors=""
    times=""
    for ((i = 0; i < runs; i++)); do
        floors+="$(run_s "$build/bench/tolvex_read_floor" "$capture")"$'\n'
        times+="$(run_s "$build/tolvexusb-decode" "${args[@]}" "$capture")"$'\n'
    done
    wall=$(median_ms 1 <<< "$times")
    cpu=$(median_ms 2 <<< "$times")
    floorWall=$(median_ms 1 <<< "$floors")
    floorCpu=$(median_ms 2 <<< "$floors")
    printf '%-13s %6s %6s %6s %6s %9s %9s\n' "$form" "$wall" "$cpu" "$floorWall" "$floorCpu" \
        "$(percent "$floorWall" "$wall")" "$(percent "$floorCpu" "$cpu")"
done
