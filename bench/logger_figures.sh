#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tolvexusb-logger's figures with real processes: simulated meters on pseudo-terminals, a
# mosquitto of the script's own on 127.0.0.1, mosquitto_sub as the subscriber (docs/performance.md).
#   1. frame arrival (the reading's stamp) to the message at a subscriber, every reading sent
#   2. from the broker accepting connections again to the first live message, RESTARTS times
#   3. a 10-minute outage (2924 readings, sent fast while the broker is down) replayed
#   4. eight meters at the meter's pace, store and broker on: CPU and memory over SECONDS, the
#      resident memory sampled every SAMPLE seconds
#
#   bench/logger_figures.sh [BUILD_DIR [SECONDS [RESTARTS [PARTS [SAMPLE]]]]]
#                                               # build, 60, 5, "1 2 3 4", 60
#   bench/logger_figures.sh build 3600 0 4      # the hour-long load run alone
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-60}
restarts=${3:-5}
parts=${4:-1 2 3 4}
sample=${5:-60}
part() { [[ " $parts " == *" $1 "* ]]; }
sim="$build/tolvexusb-sim"
logger="$build/tolvexusb-logger"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
store=$work/store.sqlite

now() { date +%s.%N; }
# A free port on 127.0.0.1: the first that nothing listens on.
port=18830
while (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; do port=$((port + 1)); done
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" > "$work/mosquitto.conf"
[[ $(id -u) == 0 ]] && echo "user root" >> "$work/mosquitto.conf"
broker=
start_broker() {
    mosquitto -c "$work/mosquitto.conf" > /dev/null 2>&1 &
    broker=$!
    pids+=("$broker")
    until (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; do sleep 0.005; done
}
kill_broker() { kill -9 "$broker"; wait "$broker" 2> /dev/null || true; }
sims=()
start_sims() {  # COUNT [OPTIONS...]
    local count=$1
    shift
    for n in $(seq "$count"); do
        "$sim" --port "$n" "$@" > "$work/sim$n.out" &
        pids+=($!)
        sims+=($!)
    done
    for n in $(seq "$count"); do
        until [[ -s $work/sim$n.out ]]; do sleep 0.01; done
    done
}
stored() { sqlite3 "$store" "SELECT count(*) FROM reading" 2> /dev/null || echo 0; }
# Milliseconds from the reading's stamp to its arrival, one a line, from "%U %p" lines.
latencies() {
    while read -r arrived payload; do
        local stamp=${payload#*\"time\":\"}
        stamp=${stamp%%\"*}
        echo "$arrived $(date -d "$stamp" +%s.%N)"
    done | awk '{ printf "%.1f\n", ($1 - $2) * 1000 }'
}
percentile() {  # P: of the numbers on standard input
    sort -n | awk -v p="$1" '{ v[NR] = $1 } END { i = int(NR * p / 100 + 0.999); if (i < 1) i = 1; print v[i] }'
}

start_broker
if part 1 || part 2; then
echo "== 1. frame arrival to subscriber, every reading"
start_sims 1
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'tolvexusb/a/state' -F '%U %p' > "$work/live.txt" &
pids+=($!)
sleep 0.2
printf '[Meters]\na = 1\n[History]\nfile = %s\n' "$store" > "$work/one.conf"
"$logger" --config "$work/one.conf" --mqtt "mqtt://127.0.0.1:$port" --mqtt-every-reading \
    2> "$work/logger1.err" &
logger_pid=$!
pids+=("$logger_pid")
target=150
until [[ $(grep -cv '"late":true' "$work/live.txt") -ge $target ]]; do sleep 0.2; done
grep -v '"late":true' "$work/live.txt" | head -n "$target" | latencies > "$work/latency.txt"
echo "$target messages: p50 $(percentile 50 < "$work/latency.txt") ms, p99 $(percentile 99 < "$work/latency.txt") ms, max $(percentile 100 < "$work/latency.txt") ms"

echo "== 2. broker restarted: first live message after it accepts connections"
# Started as soon as the broker listens: should the logger be quicker still, its first message
# is missed and the next one counted, so the figure errs high.
subscriber=
for run in $(seq "$restarts"); do
    kill_broker
    [[ -n $subscriber ]] && kill "$subscriber" && wait "$subscriber" 2> /dev/null || true
    sleep 3
    start_broker
    listening=$(now)
    mosquitto_sub -h 127.0.0.1 -p "$port" -t 'tolvexusb/a/state' -F '%U %p' > "$work/after$run.txt" &
    subscriber=$!
    pids+=("$subscriber")
    until grep -aqv '"late":true' "$work/after$run.txt" 2> /dev/null; do sleep 0.01; done
    first=$(grep -av '"late":true' "$work/after$run.txt" | head -n 1 | cut -d' ' -f1)
    echo "run $run: $(awk -v a="$first" -v b="$listening" 'BEGIN { printf "%.0f", (a - b) * 1000 }') ms"
done
kill "$logger_pid"
wait "$logger_pid" 2> /dev/null || true
fi

if part 3; then
echo "== 3. a 10-minute outage replayed"
kill_broker
rm -f "$store"*
# Ten minutes at 4.873 frames a second, sent as fast as the logger reads them.
"$sim" --port 2 --fast --frames 2924 > "$work/fast.out" &
fast=$!
pids+=("$fast")
until [[ -s $work/fast.out ]]; do sleep 0.01; done
printf '[Meters]\nb = 2\n[History]\nfile = %s\n' "$store" > "$work/two.conf"
"$logger" --config "$work/two.conf" --mqtt "mqtt://127.0.0.1:$port" --mqtt-every-reading \
    2> "$work/logger3.err" &
logger_pid=$!
pids+=("$logger_pid")
wait "$fast" || true
# What the store holds once the logger has written its last status tick: the readings to replay.
# (A reader polling every 100 ms gets a little less than the 2924 frames: the simulator ends once
# its reader's queue looks empty, with the last kilobytes still in the kernel's buffers.)
frames=0
until [[ $frames -gt 0 && $(stored) -eq $frames ]]; do frames=$(stored); sleep 1.5; done
# The logger held still while the broker starts and the subscriber is there, so that the
# subscriber sees the replay from its first message; timed from when the logger goes on.
kill -STOP "$logger_pid"
start_broker
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'tolvexusb/b/state' -F '%U %p' > "$work/late.txt" &
pids+=($!)
sleep 0.5
listening=$(now)
kill -CONT "$logger_pid"
until [[ $(grep -ac '"late":true' "$work/late.txt") -ge $frames ]]; do sleep 0.1; done
last=$(grep -a '"late":true' "$work/late.txt" | tail -n 1 | cut -d' ' -f1)
sorted=$(grep -a '"late":true' "$work/late.txt" | sed 's/.*"time":"\([^"]*\)".*/\1/' | sort -c && echo "in order" || echo "NOT in order")
echo "$frames late readings, $sorted, the last $(awk -v a="$last" -v b="$listening" 'BEGIN { printf "%.1f", a - b }') s after the logger could reach the broker again"
kill "$logger_pid"
wait "$logger_pid" 2> /dev/null || true
fi

part 4 || exit 0
echo "== 4. eight meters at the meter's pace, store and broker on, $seconds s"
# The first part's meter makes way: each port's link is one simulator's.
[[ ${#sims[@]} -gt 0 ]] && kill "${sims[@]}" && wait "${sims[@]}" 2> /dev/null || true
sims=()
rm -f "$store"*
for n in $(seq 8); do printf 'm%s = %s\n' "$n" "$n"; done > "$work/meters"
{ printf '[Meters]\n'; cat "$work/meters"; printf '[History]\nfile = %s\n' "$store"; } > "$work/eight.conf"
start_sims 8
"$logger" --config "$work/eight.conf" --mqtt "mqtt://127.0.0.1:$port" 2> "$work/logger4.err" &
logger_pid=$!
pids+=("$logger_pid")
sleep 5  # settled: ports open, store made
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$logger_pid/stat"; }
rss() { awk '/VmRSS/ { print $2 }' "/proc/$logger_pid/status"; }
cpu0=$(cpu) rss0=$(rss) t0=$(now)
echo "elapsed_s rss_kB cpu_percent_since_start readings_stored"
for ((elapsed = 0; elapsed < seconds; )); do
    step=$((seconds - elapsed < sample ? seconds - elapsed : sample))
    sleep "$step"
    elapsed=$((elapsed + step))
    awk -v e="$elapsed" -v r="$(rss)" -v c="$(($(cpu) - cpu0))" -v k="$ticks" -v a="$t0" -v b="$(now)" \
        -v n="$(stored)" 'BEGIN { printf "%d %d %.2f %d\n", e, r, c / k / (b - a) * 100, n }'
done
cpu1=$(cpu) rss1=$(rss) t1=$(now)
awk -v c="$((cpu1 - cpu0))" -v k="$ticks" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "CPU %.2f %% of one core\n", c / k / (b - a) * 100 }'
echo "resident memory ${rss0} kB at the start, ${rss1} kB after $seconds s; $(stored) readings stored"
