#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# limits_end_to_end.sh WINDOW.exe SIMULATOR SCREENSHOT-PREFIX
# tolvexusb.exe in a real window under Xvfb, in a fresh Wine prefix, the simulator showing 5 V on
# COM1, driven by the keyboard as a person would: Limits from the window menu, "voltage above
# 4.5 V" with a hysteresis of 0.1 V, Enter; then the readings turn red on the screen. Limits once
# more, closed with Escape, and Escape. Afterwards the registry's Limits key holds the limit and
# the settings' own key is as it was. SCREENSHOT-PREFIX-window.png shows the red readings,
# SCREENSHOT-PREFIX-dialog.png the dialog with the limit.
set -euo pipefail
script=$(realpath "$0")
if [[ ${1:-} == --drive ]]; then
  window=$2 shots=$3
  source "$(dirname "$script")/x_windows.sh"
  # The window menu, shown: a second window of the program's beside the main one (a menu has no
  # name to look for). Keys sent before it is there go to the window instead.
  open_window_menu() {
    local found
    xdotool key alt+space
    for _ in $(seq 300); do
      found=$(find_windows --onlyvisible --classname '^tolvexusb\.exe$') &&
        (($(wc -l <<<"$found") >= 2)) && return 0
      sleep 0.1
    done
    echo "the window menu never opened" >&2
    return 1
  }
  # The share of the window's pixels in the alarm's red, as the screen shows them.
  red_share() {
    import -window "$1" png:- 2>/dev/null |
      convert png:- -fx '(r>0.56 && g<0.25 && b<0.25) ? 1 : 0' -format '%[fx:mean]' info:- 2>/dev/null ||
      echo 0
  }
  wait_red() {  # window id; until some of it is red
    for _ in $(seq 300); do
      awk -v share="$(red_share "$1")" 'BEGIN { exit !(share > 0) }' && return 0
      sleep 0.1
    done
    echo "the readings never turned red" >&2
    return 1
  }
  wine "$window" >window.out 2>&1 &
  app=$!
  main_window=$(wait_window '^TolvexUSB$')
  xdotool windowfocus --sync "$main_window"
  wait_focus '^TolvexUSB$'
  # No alarm before a limit is set.
  awk -v share="$(red_share "$main_window")" 'BEGIN { exit !(share == 0) }' ||
    { echo "red before any limit" >&2; exit 1; }
  # The window menu from its foot: About, Acknowledge alarms, then Limits above them (the
  # separators are passed over).
  open_window_menu
  xdotool key Up Up Up Return
  wait_window '^Limits$' >/dev/null
  # The focus starts on the first row's limit; five tab stops on is the second row's, "Voltage
  # above (V)", and its hysteresis next.
  xdotool key Tab Tab Tab Tab Tab
  xdotool type --delay 50 4.5
  xdotool key Tab
  xdotool type --delay 50 0.1
  xdotool key Return
  wait_gone '^Limits$'
  wait_red "$main_window"
  import -window root "$shots-window.png"
  # Opened again, it shows the limit it keeps.
  open_window_menu
  xdotool key Up Up Up Return
  limits_window=$(wait_window '^Limits$')
  import -window "$limits_window" "$shots-dialog.png"
  xdotool key Escape
  wait_gone '^Limits$'
  xdotool key Escape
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

window=$(realpath "$1") sim=$(realpath "$2") shots=$(realpath -m "$3")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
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
"$sim" --voltage 5000 --link "$work/meter-com1" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [[ -e $work/meter-com1 ]] && break
  sleep 0.1
done
[[ -e $work/meter-com1 ]] || fail "the simulator made no line: $(cat "$work/sim.out")"
reg_add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/meter-com1"
ln -sfn "$work/meter-com1" "$WINEPREFIX/dosdevices/com1"
settings='HKCU\Software\Halvorn\tolvexusb\TolvexUSB'
reg_add "$settings" /v Port /t REG_DWORD /d 1
reg_add "$settings" /v FileName /t REG_SZ /d kept.txt
export_key() {  # key file; the key as the registry's own export has it, in UTF-8
  # reg.exe was seen, under a loaded full run, to fail once where the next try found the key.
  for attempt in 1 2 3; do
    wine reg export "$1" "$2" /y >/dev/null 2>&1 && break
    ((attempt < 3)) || fail "no key $1"
    echo "reg export failed, attempt $attempt" >&2
    sleep 1
  done
  iconv -f UTF-16 -t UTF-8 "$2" | tr -d '\r'
}
settings_before=$(export_key "$settings" "$work/before.reg")
# The next server starts inside Xvfb, where the window is to appear.
wineserver -k
wineserver -w

mkdir "$work/run"
(cd "$work/run" && xvfb-run -a -s "-screen 0 1024x768x24" bash "$script" --drive "$window" "$shots")
# The drive's server writes the registry as it ends; the exports below start one of their own.
wineserver -w

limits=$(export_key 'HKCU\Software\Halvorn\tolvexusb\Limits' "$work/limits.reg")
echo "$limits"
grep -qxF '"VoltageHigh"="voltage>4.5,hysteresis=0.1"' <<<"$limits" ||
  fail "the Limits key lacks the limit set"
grep -qxF '"VoltageLow"=""' <<<"$limits" || fail "the Limits key lacks the empty low limit"
[[ $(export_key "$settings" "$work/after.reg") == "$settings_before" ]] ||
  fail "the settings' key changed"
echo "limits end to end: the limit kept, the readings red, the settings as they were"
