#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# window_end_to_end.sh WINDOW.exe SIMULATOR LINUX_DECODER CAPTURE SCREENSHOT.png
# tolvexusb.exe in a real window under Xvfb, in a fresh Wine prefix, driven by the keyboard as a
# person would: the simulator replays CAPTURE on a pseudo-terminal that is Wine's COM1; Options
# (the record file's name outside ASCII, from the profile) with period 1, then OK; Start record;
# About from the window menu while recording, closed with Escape; Stop record; Escape. Then the
# registry holds what OK saved, and the record file has its header and only lines the Linux
# decoder makes of CAPTURE's frames, with LF line ends. SCREENSHOT.png shows the window while it
# recorded.
set -euo pipefail
script=$(realpath "$0")
if [[ ${1:-} == --drive ]]; then
  # Inside Xvfb: the keyboard part.
  window=$2 shot=$3
  source "$(dirname "$script")/x_windows.sh"
  record_lines() {
    if [[ -f $RECORD_NAME ]]; then wc -l <"$RECORD_NAME"; else echo 0; fi
  }
  wait_lines() {  # count; until the record file has that many lines
    for _ in $(seq 300); do
      (($(record_lines) >= $1)) && return 0
      sleep 0.1
    done
    echo "the record file never had $1 lines: $(record_lines)" >&2
    return 1
  }
  wine "$window" >window.out 2>&1 &
  app=$!
  main_window=$(wait_window '^TolvexUSB$')
  # No window manager runs in Xvfb: the window gets the keyboard from us.
  xdotool windowfocus --sync "$main_window"
  wait_focus '^TolvexUSB$'
  # The focus starts on Exit; Options is the next tab stop. In Options the focus is on OK; past
  # the file name, the period's text is selected, so typing replaces it.
  xdotool key Tab space
  wait_window '^TolvexUSB options$' >/dev/null
  xdotool key Tab Tab
  xdotool type --delay 50 1
  xdotool key Return
  wait_gone '^TolvexUSB options$'
  # The focus is back on Options; Start record is the next tab stop. The header's three lines,
  # then a reading's.
  xdotool key Tab space
  wait_lines 4
  import -window root "$shot"
  # The window menu, then its last entry: About (Wine's own "About Wine" shares its letter).
  xdotool key alt+space Up Return
  wait_window '^TolvexUSB options$' >/dev/null
  # The recording goes on while About is open.
  wait_lines $(($(record_lines) + 1))
  xdotool key Escape
  wait_gone '^TolvexUSB options$'
  # Start record gave Stop record the focus.
  xdotool key space Escape
  for _ in $(seq 200); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then
    echo "Escape did not end the program" >&2
    exit 1
  fi
  exit 0
fi

window=$(realpath "$1") sim=$(realpath "$2") decoder=$(realpath "$3") capture=$(realpath "$4")
shot=$(realpath "$5")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# "Messung äöü.txt": the name goes through the keyboard, the registry and the file system.
export RECORD_NAME=$'Messung \u00e4\u00f6\u00fc.txt'
sim_pid=
cleanup() {
  [[ -z $sim_pid ]] || kill "$sim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$*" >&2
  exit 1
}
# reg.exe was seen, under a loaded full run, to fail once where the next try worked: a value is
# set with a few tries, and a failure that stays ends the test.
reg_add() {
  for attempt in 1 2 3; do
    wine reg add "$@" /f >/dev/null 2>&1 && return 0
    echo "reg add failed, attempt $attempt" >&2
    sleep 1
  done
  fail "reg add $1 /v $3 failed"
}

wine wineboot --init >/dev/null 2>&1
# COM1 is the simulator's: Wine makes com1 lead to the machine's first serial device at every
# start unless the registry names another device for it.
"$sim" --replay "$capture" --loop --link "$work/meter-com1" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [[ -e $work/meter-com1 ]] && break
  sleep 0.1
done
[[ -e $work/meter-com1 ]] || fail "the simulator made no line: $(cat "$work/sim.out")"
reg_add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/meter-com1"
ln -sfn "$work/meter-com1" "$WINEPREFIX/dosdevices/com1"
# The record file's name is in the profile already: read from the registry, shown in Options and
# saved again, then the file's name. (Typed, a character outside ASCII is lost now and then:
# xdotool maps it to a spare key only for the moment of the key press.)
reg_add 'HKCU\Software\Halvorn\tolvexusb\TolvexUSB' /v FileName /t REG_SZ /d "$RECORD_NAME"
# Wine's desktop process lives as long as its server: the one started here, without a display,
# would leave the window nowhere to appear. The next server starts inside Xvfb.
wineserver -k
wineserver -w

mkdir "$work/run"
(cd "$work/run" && xvfb-run -a -s "-screen 0 1024x768x24" bash "$script" --drive "$window" "$shot")

# What OK saved, as the registry's own export (UTF-16) has it: read once the server of the drive
# has written the registry and gone. reg.exe was seen, under a loaded full run, to fail once
# where the next try found the key: a few tries.
wineserver -w
key='HKCU\Software\Halvorn\tolvexusb\TolvexUSB'
for attempt in 1 2 3; do
  wine reg export "$key" "$work/profile.reg" /y >/dev/null 2>&1 && break
  ((attempt < 3)) || fail "no key $key"
  echo "reg export failed, attempt $attempt" >&2
  sleep 1
done
profile=$(iconv -f UTF-16 -t UTF-8 "$work/profile.reg" | tr -d '\r')
echo "$profile"
for entry in "\"FileName\"=\"$RECORD_NAME\"" '"Period"=dword:00000001' '"Port"=dword:00000001' \
  '"Separator"=dword:0000002e'; do
  grep -qxF "$entry" <<<"$profile" || fail "the profile lacks: $entry"
done

record=$work/run/$RECORD_NAME
[[ -f $record ]] || fail "no record file $RECORD_NAME: $(ls "$work/run")"
! grep -q $'\r' "$record" || fail "the record file has CR line ends"
mapfile -t lines <"$record"
echo "${#lines[@]} lines:"
printf '%s\n' "${lines[@]}"
[[ ${lines[0]} =~ ^Start:\ [0-9]{4}\.[0-9]{2}\.[0-9]{2}\ -\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
  fail "first line is not the start time: ${lines[0]}"
[[ ${lines[1]} == "Period: 1 sec" && -z ${lines[2]} ]] || fail "no period line and empty line"
expected=$("$decoder" "$capture")
(( ${#lines[@]} >= 6 )) || fail "fewer than 3 record lines"
for line in "${lines[@]:3}"; do
  grep -qxF -- "$line" <<<"$expected" || fail "not a line of the frames sent: $line"
done
echo "window end to end: profile and ${#lines[@]} record file lines as expected"
