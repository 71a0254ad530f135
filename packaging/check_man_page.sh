#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a manual page: it formats without warnings, names the project version, and describes
# exactly the options that the program's --help lists.
#   check_man_page.sh PAGE VERSION [PROGRAM]
set -euo pipefail
page=$1 version=$2 program=${3:-}

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings=w -l "$page" 2>&1 >/dev/null || true)
if [[ -n $warnings ]]; then
  echo "$page: formatting warnings:"; echo "$warnings"; exit 1
fi
if ! grep -q "^\.TH .*\"TolvexUSB $version\"" "$page"; then
  echo "$page: the .TH line does not name TolvexUSB $version"; exit 1
fi
[[ -n $program ]] || exit 0

options_in() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
from_help=$("$program" --help | options_in)
from_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | options_in)
if [[ $from_help != "$from_page" ]]; then
  echo "$page and $program --help list different options:"
  diff <(echo "$from_help") <(echo "$from_page") | sed -n 's/^</  only in --help:/p; s/^>/  only in the page:/p'
  exit 1
fi
