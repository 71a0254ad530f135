#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the project's own C++ sources: clang-format (.clang-format) and clang-tidy (.clang-tidy).
# clang-tidy needs a compile database with one entry per source file of the product (not the
# unity batches of the other presets) and Qt's generated moc files: the lint preset's folder
# build-lint/, or $LINT_BUILD_DIR, is configured here and only its moc files are generated. The
# test programs' files are checked in their batches (TOLVEX_UNITY_TESTS): most of what a file
# costs clang-tidy is the headers it includes, GoogleTest's and Qt's, the same for every file of
# a test program. A finding in any file of a batch is shown with that file's name.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${LINT_BUILD_DIR:-build-lint}

# Every C++ file of the tree except the build folders (see .gitignore) and hidden ones; no .git
# needed, so a source tarball is checked the same way.
file_list=$(find . \( -path './build*' -o -path './fuzz-build*' -o -path './.*' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort)
present=()
[[ -z $file_list ]] || mapfile -t present <<<"$file_list"
if [[ ${#present[@]} -eq 0 ]]; then
  echo "lint: no C++ sources found in $root" >&2
  exit 1
fi

status=0
echo "lint: clang-format on ${#present[@]} files"
clang-format --dry-run --Werror "${present[@]}" || status=1

PRESET=lint BUILD_DIR=$build_dir BUILD_TARGETS=autogen bash scripts/build.sh >/dev/null

# Only translation units that are in the compile database (fuzz targets need clang and a
# separate build), each source file on its own or in its test program's batch; headers are
# checked through them.
known=$(grep -o '"file": *"[^"]*"' "$build_dir/compile_commands.json" | sed 's/^"file": *"//; s/"$//' | sort -u)
batches=$(grep -E '/Unity/unity_[0-9]+_cxx\.cxx$' <<<"$known" || true)
declare -A label
batched=""
for batch in $batches; do
  members=$(sed -n 's|^#include "'"$root"'/\(.*\)"$|\1|p' "$batch")
  batched+="$members"$'\n'
  label[$batch]="batch of $(paste -sd' ' <<<"$members")"
done
# The batches first: they take longest, and the files alone then fill the cores to the end.
units=()
for batch in $batches; do units+=("$batch"); done
batch_count=${#units[@]}
batched_count=0
for f in "${present[@]}"; do
  [[ $f == *.cpp ]] || continue
  if grep -qxF -- "$root/$f" <<<"$known"; then
    units+=("$f")
    label[$f]=$f
  elif grep -qxF -- "$f" <<<"$batched"; then
    batched_count=$((batched_count + 1))
  fi
done
files_alone=$((${#units[@]} - batch_count))
jobs=$(nproc)
cpp_count=$(printf '%s\n' "${present[@]}" | grep -c '\.cpp$' || true)
echo "lint: clang-tidy on $((files_alone + batched_count)) files, $jobs at a time:" \
  "$files_alone on their own, $batched_count in $batch_count batches of test" \
  "programs ($((cpp_count - files_alone - batched_count)) other .cpp files are not built here:" \
  "Windows-only and fuzz targets)" | awk -f scripts/wrap.awk
if [[ ${#units[@]} -eq 0 ]]; then
  echo "lint: none of the sources is in $build_dir/compile_commands.json" >&2
  exit 1
fi
# Headers of every top-level folder that holds sources, and the test files that a batch includes.
source_dirs=$(printf '%s\n' "${present[@]}" | grep / | cut -d/ -f1 | sort -u | paste -sd'|')
header_filter="^$root/(($source_dirs)/.*\\.h|tests/.*\\.cpp)\$"
noise='^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed|^Use -header-filter|^$'
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Each file's findings go to a log of its own and are shown, whole, as that file is done.
tidy_one='log="$1/${4//\//_}.log"; clang-tidy --quiet -p "$2" --header-filter="$3" "$4" >"$log" 2>&1; echo "$? $4"'
done_count=0
while read -r tidy_status file; do
  done_count=$((done_count + 1))
  echo "lint: clang-tidy $done_count/${#units[@]} ${label[$file]}" | awk -f scripts/wrap.awk
  grep -v -E "$noise" "$logs/${file//\//_}.log" >&2 || true
  [[ $tidy_status -eq 0 ]] || status=1
done < <(printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 1 bash -c "$tidy_one" _ "$logs" "$build_dir" "$header_filter")
if [[ $done_count -ne ${#units[@]} ]]; then
  echo "lint: clang-tidy reported on $done_count of ${#units[@]} files" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "lint: clean"
exit $status
