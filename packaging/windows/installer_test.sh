#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# installer_test.sh SETUP ZIP VERSION OBJDUMP "PROGRAM..." WINE_COMMAND...
# The zip holds the programs, README.md and LICENSE.txt, and no program needs a DLL that Windows
# does not have. Under Wine (run by the command): the installer, silently, puts the same files
# into Program Files, lists its uninstaller in Apps & features (the Uninstall key) and adds the
# Start-menu entry of the window; the installed programs start; the uninstaller, silently, takes
# all of it away again.
set -uo pipefail
setup=$1
zip=$2
version=$3
objdump=$4
read -r -a programs <<<"$5"
wine=("${@:6}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

# The DLLs of Windows 10 and 11 itself; a compiler's runtime DLL (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) would be missing on the user's machine.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
  oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll ws2_32.dll "
only_system_dlls() {
  local dll
  for dll in $("$objdump" -p "$1" | awk '/DLL Name:/ {print tolower($3)}'); do
    [[ $system_dlls == *" $dll "* ]] || { echo "$1 imports $dll"; return 1; }
  done
}

folder=TolvexUSB-$version
expected=()
for program in "${programs[@]}"; do expected+=("$folder/$program.exe"); done
expected+=("$folder/README.md" "$folder/LICENSE.txt")
zip_lists_the_files() {
  diff <(printf '%s\n' "${expected[@]}" | sort) <(unzip -Z1 "$zip" | sort)
}
check "the zip holds the programs, README.md and LICENSE.txt" zip_lists_the_files
unzip -q "$zip" -d "$work"
# The window is a GUI program, which opens no console window; the decoder is a console one.
subsystem_is() {
  [[ $("$objdump" -p "$1" | awk '$1 == "Subsystem" {print $2}') == "$2" ]]
}
is_window() { [[ $1 == tolvexusb ]]; }
for program in "${programs[@]}"; do
  check "$program.exe imports only system DLLs" only_system_dlls "$work/$folder/$program.exe"
  if is_window "$program"; then
    check "$program.exe is a GUI program" subsystem_is "$work/$folder/$program.exe" 00000002
  else
    check "$program.exe is a console program" subsystem_is "$work/$folder/$program.exe" 00000003
  fi
done

# Where Wine keeps C:\Program Files\TolvexUSB, and the Start menu for all users, on this side.
host_path() { "${wine[@]}" winepath.exe -u "$1" 2>/dev/null; }
installed=$(host_path 'C:\Program Files\TolvexUSB')
shortcut=$(host_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\TolvexUSB.lnk')
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvexUSB'
# Under a loaded full run, reg.exe was seen twice to print nothing, and no error, for a value the
# installer had written and the next query found: asked again a few times before it counts.
registry_value() {
  local got status
  for attempt in 1 2 3 4 5; do
    got=$("${wine[@]}" reg query "$uninstall_key" /v "$1" 2>"$work/reg.err" | tr -d '\r' |
      sed -n "s/^ *$1 *REG_[A-Z]* *//p") && status=0 || status=$?
    [[ ! -s $work/reg.err ]] || sed 's/^/reg query: /' "$work/reg.err" >&2
    if [[ -n $got ]]; then
      ((attempt == 1)) || echo "reg query: $1 read at attempt $attempt (status $status)" >&2
      echo "$got"
      return 0
    fi
    sleep 0.2
  done
}

check "the silent install succeeds" "${wine[@]}" "$setup" /S
for file in "${expected[@]}"; do
  check "the installed ${file#*/} is the one in the zip" cmp -s "$installed/${file#*/}" "$work/$file"
done
check "the uninstaller is installed" test -f "$installed/uninstall.exe"
value_is() {
  local got
  got=$(registry_value "$1")
  [[ $got == "$2" ]] || { echo "$1 is <$got>, not <$2>"; return 1; }
}
check "Apps & features lists TolvexUSB" value_is DisplayName TolvexUSB
check "... with its version" value_is DisplayVersion "$version"
check "... where it is" value_is InstallLocation 'C:\Program Files\TolvexUSB'
check "... and its uninstaller" value_is UninstallString '"C:\Program Files\TolvexUSB\uninstall.exe"'
check "... which also runs silently" value_is QuietUninstallString \
  '"C:\Program Files\TolvexUSB\uninstall.exe" /S'
for program in "${programs[@]}"; do
  if is_window "$program"; then
    check "the Start menu has the window's entry" test -f "$shortcut"
  fi
done

prints_version() {
  [[ $("${wine[@]}" 'C:\Program Files\TolvexUSB\tolvexusb-decode.exe' --version) == \
    "tolvexusb-decode $version" ]]
}
check "the installed decoder starts and tells its version" prints_version
# The installed window opens with its caption and Escape ends it (the display is the test run's).
window_opens_and_closes() {
  if [[ -z ${DISPLAY:-} ]]; then
    echo "no display: run the Windows tests in one, as test-windows.sh does (xvfb-run)"
    return 1
  fi
  "${wine[@]}" 'C:\Program Files\TolvexUSB\tolvexusb.exe' >/dev/null 2>&1 &
  local pid=$! id=
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^TolvexUSB$' 2>/dev/null | head -n 1)
    [[ -z $id ]] || break
    sleep 0.1
  done
  # No window manager in the test's screen: the focus is given straight to the window.
  [[ -n $id ]] && xdotool windowfocus --sync "$id" key --clearmodifiers Escape
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    return 1
  fi
  [[ -n $id ]]
}
for program in "${programs[@]}"; do
  if is_window "$program"; then
    check "the installed window opens, and Escape closes it" window_opens_and_closes
  fi
done

# The uninstaller runs from a copy of itself, so that it can remove itself; it is done when the
# folder is gone.
check "the silent uninstall starts" "${wine[@]}" "$installed/uninstall.exe" /S
for _ in $(seq 120); do
  [[ -e $installed ]] || break
  sleep 0.5
done
check "the uninstall removes the installed folder" test ! -e "$installed"
check "the uninstall removes the Start-menu entry" test ! -e "$shortcut"
key_is_gone() { ! "${wine[@]}" reg query "$uninstall_key" >/dev/null 2>&1; }
check "the uninstall removes the Uninstall key" key_is_gone

echo "installer: $passed checks passed, $failed failed"
[[ $failed -eq 0 ]]
