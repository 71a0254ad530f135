#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's event loop while its broker cannot be reached (docs/performance.md): the real
# tolvexusb, offscreen, with the probe preloaded and a timer of TICK ms in it noting each timeout,
# a simulated meter on its port 1 at the meter's pace, the store on, and its profile's [MQTT]
# naming a port on 127.0.0.1 which, in turn:
#   none     no broker configured (the machine's own gaps, to compare with)
#   refused  nothing listens there
#   silent   a peer that accepts the connection and never answers
#   broker   a real mosquitto
#   replay   a real mosquitto, every reading sent, killed after a sixth of SECONDS and started
#            again at half of them: the readings it missed are sent late from the window's store
# For each: the ticks seen, the gaps between two ticks beyond the period (p50, p99, max), the
# readings in the store (about 4.9 a second) and the window's lines about the broker.
#
#   bench/window_broker_stall.sh [BUILD_DIR [SECONDS [TICK_MS]]]      # build, 120, 5
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-120}
tick=${3:-5}
program="$build/tolvexusb"
sim="$build/tolvexusb-sim"
probe="$build/tests/libtolvex_ui_probe.so"
[[ -f $probe ]] || probe=$(find "$build" -name 'libtolvex_ui_probe.so' -print -quit)

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    if [[ -n ${KEEP:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/Halvorn" "$XDG_DATA_HOME"

port=18930
while (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; do port=$((port + 1)); done
listening() { (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; }


peer=
start_peer() {  # CASE
    case $1 in
        silent)
            # Takes every connection and holds it, reading nothing and sending nothing.
            python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$port" &
            ;;
        broker | replay)
            printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" \
                > "$work/mosquitto.conf"
            [[ $(id -u) == 0 ]] && echo "user root" >> "$work/mosquitto.conf"
            mosquitto -c "$work/mosquitto.conf" > /dev/null 2>&1 &
            ;;
        *) return 0 ;;
    esac
    peer=$!
    pids+=("$peer")
    until listening; do sleep 0.01; done
}
stop_peer() {
    [[ -n $peer ]] || return 0
    kill "$peer" 2> /dev/null || true
    wait "$peer" 2> /dev/null || true
    peer=
    while listening; do sleep 0.01; done
}

for name in none refused silent broker replay; do
    rm -f "$XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite"*
    profile="$XDG_CONFIG_HOME/Halvorn/tolvexusb.conf"
    if [[ $name == none ]]; then : > "$profile"; else
        printf '[MQTT]\nurl = mqtt://127.0.0.1:%s\n' "$port" > "$profile"
    fi
    if [[ $name == replay ]]; then echo "every-reading = yes" >> "$profile"; fi
    start_peer "$name"
    "$sim" --port 1 > "$work/sim.out" &
    meter=$!
    pids+=("$meter")
    until [[ -s $work/sim.out ]]; do sleep 0.01; done
    log="$work/$name.probe"
    QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" TOLVEX_PROBE_LOG="$log" \
        TOLVEX_PROBE_TICK_MS="$tick" "$program" 2> "$work/$name.err" &
    window=$!
    pids+=("$window")
    if [[ $name == replay ]]; then
        sleep $((seconds / 6))
        stop_peer
        sleep $((seconds / 2 - seconds / 6))
        start_peer broker
        mosquitto_sub -h 127.0.0.1 -p "$port" -t 'tolvexusb/+/state' > "$work/late.txt" &
        pids+=($!)
        sleep $((seconds - seconds / 2))
    else
        sleep "$seconds"
    fi
    kill "$window"
    wait "$window" 2> /dev/null || true
    kill "$meter"
    wait "$meter" 2> /dev/null || true
    stop_peer
    readings=$(sqlite3 "$XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite" 'SELECT count(*) FROM reading')
    awk -v period="$tick" '$1 == "K" { if (last) { gap = ($2 - last) / 1e6 - period
        print (gap < 0 ? 0 : gap) } last = $2 }' "$log" | sort -n > "$work/$name.gaps"
    awk -v period="$tick" -v name="$name" '{ g[NR] = $1 } END {
        printf "%-8s %6d ticks of %d ms; beyond the period: p50 %.2f ms, p99 %.2f ms, max %.2f ms;",
            name, NR + 1, period, g[int(NR * 0.5) + 1], g[int(NR * 0.99) + 1], g[NR] }' "$work/$name.gaps"
    echo " $readings readings stored"
    [[ $name != replay ]] || echo "           $(grep -c '"late":true' "$work/late.txt") late messages"
    grep -a 'MQTT' "$work/$name.err" | sort | uniq -c | sed 's/^/           /' || true
done
