#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the project's own C++ sources: clang-format (.clang-format) and clang-tidy (.clang-tidy).
# clang-tidy needs a compile database and the generated headers; it uses $LINT_BUILD_DIR
# (default build-lint/), configured and built here when it is not there yet.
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

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  PRESET=lint BUILD_DIR=$build_dir bash scripts/build.sh
else
  cmake --build "$build_dir" -j"$(nproc)" >/dev/null
fi

# Only translation units that are in the compile database (fuzz targets need clang and a
# separate build); headers are checked through them.
known=$(grep -o '"file": *"[^"]*"' "$build_dir/compile_commands.json" | sed 's/^"file": *"//; s/"$//' | sort -u)
units=()
for f in "${present[@]}"; do
  if [[ $f == *.cpp ]] && grep -qxF -- "$root/$f" <<<"$known"; then units+=("$f"); fi
done
echo "lint: clang-tidy on ${#units[@]} files"
if [[ ${#units[@]} -eq 0 ]]; then
  echo "lint: none of the sources is in $build_dir/compile_commands.json" >&2
  exit 1
fi
header_filter="^$root/(app|calibration|meter|port|recording|resources|settings|tools|tests|bench|fuzz)/.*\\.h\$"
if ! printf '%s\n' "${units[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build_dir" --header-filter="$header_filter" \
    2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed|^Use -header-filter|^$' >&2); then
  status=1
fi
[[ $status -eq 0 ]] && echo "lint: clean"
exit $status
