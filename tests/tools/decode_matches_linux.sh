#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# decode_matches_linux.sh LINUX_DECODER SIMULATOR FIXTURES WINDOWS_DECODER_COMMAND...
# The Windows decoder (run by the command, under Wine) writes the same bytes to standard output,
# the same text to standard error (its line ends aside) and ends with the same status as the
# Linux decoder: on the recorded capture and on streams captured from the simulator, in every
# output form both builds have, from a file and from standard input, and on bad use.
set -uo pipefail
linux=$1
sim=$2
fixtures=$3
windows=("${@:4}")

work=$(mktemp -d)
sim_pid=
cleanup() {
  [[ -z $sim_pid ]] || kill "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Captures what the simulator sends with options "$2..." for $1 frames into the file $work/$name.
capture() {
  local name=$1 frames=$2
  shift 2
  # Gone first: the shell empties it only in the child, maybe after the wait below has looked.
  rm -f "$work/sim.out"
  "$sim" "$@" --fast --frames "$frames" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/sim.out ]] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  local device
  device=$(head -n 1 "$work/sim.out")
  # The line hangs up when the simulator has sent its frames and ends.
  [[ -z $device ]] || timeout 60 cat "$device" >"$work/$name" 2>/dev/null
  wait "$sim_pid"
  local status=$?
  sim_pid=
  local got
  got=$("$linux" "$work/$name" 2>/dev/null | wc -l)
  if [[ $status -ne 0 || $got -ne $frames ]]; then
    echo "capture $name: simulator status $status, $got of $frames frames" >&2
    cat "$work/sim.err" >&2
    exit 1
  fi
}

capture steady.bin 20
capture drifting.bin 60 --drift 5
capture high-input.bin 20 --voltage-range A --voltage 26 --voltage-kind dc- \
  --current-range C --input high --current 1000 --current-kind dc+
capture alternating.bin 20 --voltage-range H --voltage 2750 --voltage-kind ac \
  --current-range D --input high --current-kind dc-
# A line may deliver any bytes between frames: CR LF and Ctrl+Z are data, not line or file ends.
{
  printf 'noise\r\n\x1a\r\n'
  cat "$work/steady.bin"
} >"$work/text-bytes.bin"
captures=("$fixtures/sample_stream.bin" "$work"/*.bin)

passed=0
failed=0
# Runs both decoders with the arguments "$2..." and standard input from $1, and compares.
compare() {
  local input=$1
  shift
  "$linux" "$@" <"$input" >"$work/linux.out" 2>"$work/linux.err"
  local linux_status=$?
  "${windows[@]}" "$@" <"$input" >"$work/windows.out" 2>"$work/windows.err"
  local windows_status=$?
  # Messages to the console end in CR LF on Windows.
  sed -i 's/\r$//' "$work/windows.err"
  if [[ $linux_status -eq $windows_status ]] && cmp -s "$work/linux.out" "$work/windows.out" &&
    cmp -s "$work/linux.err" "$work/windows.err"; then
    passed=$((passed + 1))
    return
  fi
  failed=$((failed + 1))
  echo "DIFFERENT: decode $* <$input (status: Linux $linux_status, Windows $windows_status)"
  diff <(od -c "$work/linux.out") <(od -c "$work/windows.out") | head -n 10
  diff "$work/linux.err" "$work/windows.err" | head -n 10
}

forms=("" --display --csv --stats "--separator ," "--calibration $fixtures/calibrated.cal --csv")
for stream in "${captures[@]}"; do
  for form in "${forms[@]}"; do
    read -r -a arguments <<<"$form"
    compare /dev/null ${arguments[@]+"${arguments[@]}"} "$stream"
    compare "$stream" ${arguments[@]+"${arguments[@]}"}
    compare "$stream" ${arguments[@]+"${arguments[@]}"} -
  done
done

# File names outside any one code page, found and missing.
unicode_name=$work/Ωμέγα-äöü.bin
cp "$fixtures/sample_stream.bin" "$unicode_name"
compare /dev/null "$unicode_name"
compare /dev/null "$work/missing-Ωμέγα.bin"

# Bad use, help and version; messages and status alike.
stream=$fixtures/sample_stream.bin
# --help differs: each system tells its own options.
for bad in --bogus --csv=x --port "--port 10" "--separator ab" "--display --csv" "$stream $stream" \
  "$work/missing.bin" "--calibration $work/missing.cal" --version "--dis $stream"; do
  read -r -a arguments <<<"$bad"
  compare "$stream" "${arguments[@]}"
done

# Standard output into a pipe whose reader has gone: both end with status 1 and without a word.
# The named pipe's only reader goes before either decoder starts, so their first write fails.
mkfifo "$work/no-reader"
exec {reader}<>"$work/no-reader" {writer}>"$work/no-reader"
exec {reader}<&-
for program in linux windows; do
  if [[ $program == linux ]]; then
    "$linux" "$stream" >&"$writer" 2>"$work/$program.err"
  else
    "${windows[@]}" "$stream" >&"$writer" 2>"$work/$program.err"
  fi
  echo "status $?" >>"$work/$program.err"
done
exec {writer}>&-
sed -i 's/\r$//' "$work/windows.err"
if [[ $(cat "$work/linux.err") == "status 1" ]] && cmp -s "$work/linux.err" "$work/windows.err"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "DIFFERENT: decode into a pipe without a reader"
  diff "$work/linux.err" "$work/windows.err"
fi

# Live from the port: the simulator's pseudo-terminal linked as Wine's COM9 (the other Windows
# tests keep to lower ports), the decoder stopped with Ctrl+C as a user would. The simulator
# sends the same frame again and again, so any run of lines equals the capture's first ones;
# the CSV's time column and the frame count of --stats depend on the moment and are left out.
emulator=("${windows[@]:0:${#windows[@]}-1}")
dosdevices=$(dirname "$("${emulator[@]}" winepath.exe -u 'C:\')")
live_options=(--voltage-range A --voltage 26 --voltage-kind dc- --current-range C --input high
  --current 1000 --current-kind dc+)
"$sim" "${live_options[@]}" --link "$dosdevices/com9" >"$work/live-sim.out" 2>&1 &
sim_pid=$!
lines=5
# The lines of form $1 without what depends on the moment: the live CSV's time column ($2 live)
# and the charge and energy its rows add up (they follow the frames' arrival), the frame count of
# --stats.
comparable() {
  case $1,${2:-} in
    --csv,live) cut -d, -f2-14 ;;
    --csv,) cut -d, -f1-13 ;;
    --stats,*) cut -f1,3- ;;
    *) cat ;;
  esac
}
for form in "" --display --csv --stats; do
  read -r -a arguments <<<"$form"
  expected_lines=$lines
  [[ $form != --csv ]] || expected_lines=$((lines + 1))
  # The channels' rows, the power's included; the totals follow the arrival times.
  [[ $form != --stats ]] || expected_lines=5
  "$linux" ${arguments[@]+"${arguments[@]}"} "$work/high-input.bin" | comparable "$form" |
    head -n "$expected_lines" >"$work/live.expected"
  # The others are stopped after a few frames. --stats says nothing before the end: it is
  # stopped after a few seconds, and once more after twice as long if no frame had come by then
  # (Wine can be slow to start on a busy machine).
  for patience in 3 6 12 24 48; do
    "${windows[@]}" --port 9 ${arguments[@]+"${arguments[@]}"} >"$work/live.out" \
      2>"$work/live.err" &
    decoder_pid=$!
    started=$SECONDS
    for _ in $(seq 600); do
      [[ $form == --stats || $(wc -l <"$work/live.out") -lt $expected_lines ]] || break
      [[ $form != --stats || $SECONDS -lt $((started + patience)) ]] || break
      sleep 0.1
    done
    kill -INT "$decoder_pid"
    wait "$decoder_pid"
    status=$?
    [[ $form == --stats ]] && ! grep -q $'^voltage_V\t0\t' "$work/live.out" && break
    [[ $form == --stats ]] || break
  done
  comparable "$form" live <"$work/live.out" | head -n "$expected_lines" >"$work/live.got"
  if [[ $status -eq 0 && ! -s $work/live.err ]] && cmp -s "$work/live.expected" "$work/live.got"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERENT: decode --port 9 $form (status $status after Ctrl+C)"
    diff "$work/live.expected" "$work/live.got" | head -n 10
    head -n 5 "$work/live.err"
  fi
done

echo "decoder comparison: $passed equal, $failed different"
[[ $failed -eq 0 && $passed -gt 0 ]]
