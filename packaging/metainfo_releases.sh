#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the AppStream metainfo: the template (its fields already filled in) with a <release>
# inside its <releases> for each version in CHANGELOG.md, newest first, each item a list entry.
#   metainfo_releases.sh CHANGELOG.md template.xml > app.metainfo.xml
# A version heading "## 1.2.0 (2026-12-24)" dates its release; an unreleased one is a development
# release of $SOURCE_DATE_EPOCH's day, or today's without it.
set -euo pipefail
changelog=$1 template=$2
today=$(LC_ALL=C date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" +%F)

releases=$(awk -v today="$today" '
  function xml(text) {
    gsub(/&/, "\\&amp;", text)
    gsub(/</, "\\&lt;", text)
    gsub(/>/, "\\&gt;", text)
    return text
  }
  # Markdown to plain text: code marks and emphasis go, a link keeps its words.
  function plain(text) {
    gsub(/`/, "", text)
    gsub(/\*\*/, "", text)
    gsub(/\]\([^)]*\)/, "", text)
    gsub(/\[/, "", text)
    return text
  }
  function flush_item() {
    if (item == "") return
    printf "        <li>%s</li>\n", xml(plain(item))
    item = ""
  }
  function close_release() {
    flush_item()
    if (open) printf "      </ul>\n    </description>\n  </release>\n"
    open = 0
  }
  /^## / {
    close_release()
    version = $2
    date = $0
    sub(/^## [^ ]+ *\(?/, "", date)
    sub(/\)$/, "", date)
    if (date ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
      printf "  <release version=\"%s\" date=\"%s\">\n", version, date
    } else {
      printf "  <release version=\"%s\" date=\"%s\" type=\"development\">\n", version, today
    }
    printf "    <description>\n      <ul>\n"
    open = 1
    next
  }
  !open { next }
  /^- / { flush_item(); sub(/^- /, ""); item = $0; next }
  /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  END { close_release() }
' "$changelog")

# The releases go between the template's <releases> and </releases>, indented one step more.
releases=$releases awk '
  { print }
  /^ *<releases>$/ {
    indent = $0
    sub(/<.*/, "", indent)
    n = split(ENVIRON["releases"], lines, "\n")
    for (i = 1; i <= n; i++) print indent lines[i]
  }
' "$template"
