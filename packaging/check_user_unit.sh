#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a systemd user unit with systemd-analyze verify, as systemd would load it: its programs
# there and executable, its keys known, its values sound.
#   check_user_unit.sh UNIT
# Exits 77 (skipped) where systemd-analyze is not installed.
set -euo pipefail
unit=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "check_user_unit.sh: systemd-analyze is not installed (Debian package systemd): skipped"
  exit 77
fi
# A user manager of its own, in a folder of its own: no session of the caller's is needed or used.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
# verify prints what it finds wrong and still exits 0 for some of it: any output is a failure.
output=$(XDG_RUNTIME_DIR=$runtime systemd-analyze --user verify --man=no "$unit" 2>&1) || {
  echo "$output"; exit 1; }
if [[ -n $output ]]; then
  echo "$output"; exit 1
fi
echo "check_user_unit.sh: $unit verified"
