# SPDX-License-Identifier: MIT
# Sourced by the window tests inside Xvfb: the program's X windows found with xdotool and waited
# for, and the keyboard's focus among them. The caller's window.out is shown when a window never
# comes.

# Windows come and go while xdotool walks the tree; one that goes mid-walk ends that xdotool
# with an X error, which says nothing about the window looked for: ask again.
xerrors=$(mktemp)
trap 'rm -f "$xerrors"' EXIT
find_windows() {  # xdotool search options...; the ids found, status 2 on an X error
  local found
  found=$(xdotool search "$@" 2>"$xerrors") || true
  if grep -q 'X Error' "$xerrors"; then return 2; fi
  [[ -n $found ]] && echo "$found"
  return 0
}
wait_window() {  # name pattern; until it is there and shown, then the first one's id
  local found
  for _ in $(seq 600); do
    found=$(find_windows --onlyvisible --name "$1") && [[ -n $found ]] && {
      head -1 <<<"$found"
      return 0
    }
    sleep 0.1
  done
  echo "no window $1" >&2
  cat window.out >&2
  return 1
}
wait_gone() {  # name pattern; until it is gone
  local found
  for _ in $(seq 300); do
    found=$(find_windows --name "$1") && [[ -z $found ]] && return 0
    sleep 0.1
  done
  echo "window $1 stayed open" >&2
  return 1
}
# name pattern; until the X window that has the keyboard is that one. Wine, with no window
# manager, keeps the X focus there and passes the keys on to its own active window: a dialog
# it shows (mapped) has been given the focus before, and once its window is gone the owner
# has it back.
wait_focus() {
  for _ in $(seq 300); do
    [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) =~ $1 ]] && return 0
    sleep 0.1
  done
  echo "window $1 never had the keyboard; it was: $(xdotool getwindowfocus getwindowname)" >&2
  return 1
}
