#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes CHANGELOG.md as a Debian changelog, which is what a package's
# /usr/share/doc/<package>/changelog.gz holds.
#   debian_changelog.sh CHANGELOG.md "Name <address>" > changelog
# A version heading "## 1.2.0 (2026-12-24)" dates its entry; an unreleased one takes
# $SOURCE_DATE_EPOCH, or the current time without it.
set -euo pipefail
changelog=$1 maintainer=$2
now=${SOURCE_DATE_EPOCH:-$(date +%s)}

awk -v maintainer="$maintainer" -v now="$now" '
  # One item, wrapped to 78 columns as Debian tools expect.
  function flush_item(   n, words, i, line) {
    if (item == "") return
    n = split(item, words, " ")
    line = "  *"
    for (i = 1; i <= n; i++) {
      if (length(line) + 1 + length(words[i]) > 78 && line != "  *" && line != "   ") {
        print line
        line = "   "
      }
      line = line " " words[i]
    }
    print line
    item = ""
  }
  function close_entry(   cmd, stamp) {
    flush_item()
    if (version == "") return
    cmd = "LC_ALL=C date -u -R -d \"" when "\""
    cmd | getline stamp
    close(cmd)
    printf "\n -- %s  %s\n", maintainer, stamp
    version = ""
  }
  /^## / {
    close_entry()
    if (count++ > 0) print ""
    version = $2
    date = $0
    sub(/^## [^ ]+ *\(?/, "", date)
    sub(/\)$/, "", date)
    when = (date ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) ? date " 00:00:00" : "@" now
    printf "tolvexusb (%s) unstable; urgency=medium\n\n", version
    next
  }
  version == "" { next }
  /^- / { flush_item(); sub(/^- /, ""); item = $0; next }
  /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  END { close_entry() }
' "$changelog"
