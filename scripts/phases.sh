# SPDX-License-Identifier: MIT
# The phase runner of test.sh, sourced by it. Register the phases with add_phase, then run_phases:
# it names each phase as it starts ("== 4/N sanitizer suite", N being the number of phases
# added), says so when one is quiet for 25 s, gives its time and counts as it ends, lists the
# skipped and failed tests, and ends with one line "summary: N passed, N failed, N skipped". Its
# status is 1 when anything failed.
#
# A phase counts its own tests by adding lines to the file named by $TOLVEX_COUNTS:
#   passed N | failed N | skipped N    counts (added up)
#   skip NAME: REASON | fail NAME      one line each, repeated in the verdict
# scripts/ctest.sh does so for a CTest run. A phase that adds no count is one check, passed or
# failed by its exit status; a phase that fails with no failed test counted adds one failure.
# A failed "setup" phase (packages, build) stops the run, since nothing after it could pass; a
# failed "check" phase does not. A "background" phase is a check that starts in its place and runs
# beside the phases after it, for one that needs only the processor time they leave idle (tests
# waiting on timers and on Wine); its output is shown whole, with its time and counts, once it
# ends, after the phase it ended during. The run waits for every background phase before its
# verdict. A phase added with add_phase_after waits first for the background phase it names.

# The runner's own lines are kept to 80 columns; a phase's output passes as it is.
phase_wrap=$(dirname "${BASH_SOURCE[0]}")/wrap.awk
say() {
  printf '%s\n' "$@" | awk -f "$phase_wrap"
}

phase_titles=()
phase_kinds=()
phase_commands=()
phase_after=()

# add_phase setup|check TITLE COMMAND [ARGUMENT...]
add_phase() {
  local kind=$1 title=$2
  shift 2
  phase_kinds+=("$kind")
  phase_titles+=("$title")
  phase_commands+=("$(printf '%q ' "$@")")
  phase_after+=("")
}

# add_phase_after BACKGROUND_TITLE setup|check TITLE COMMAND [ARGUMENT...]: one that needs what
# that background phase makes.
add_phase_after() {
  local after=$1
  shift
  add_phase "$@"
  phase_after[-1]=$after
}

# 75 -> "1m 15s", 9 -> "9 s"
duration() {
  if (($1 >= 60)); then printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}

# Copies its input through; after 25 s without a line it says that phase $1 is still running.
say_when_quiet() {
  local title=$1 begin=$SECONDS line
  while true; do
    if IFS= read -r -t 25 line; then
      printf '%s\n' "$line"
    elif (($? > 128)); then
      # Timed out: a partial line read so far is shown before the notice.
      [[ -z $line ]] || printf '%s\n' "$line"
      say "== $title: still running, $(duration $((SECONDS - begin))) so far"
    else
      [[ -z $line ]] || printf '%s\n' "$line"
      break
    fi
  done
}

# Counts, notes and the closing line of phase $1, which ended with status $2 after starting at
# $3 and counting into the file $4; $5 is when it ended, now if not given (both in $SECONDS).
phase_end() {
  local i=$1 status=$2 begin=$3 counts=$4 title=${phase_titles[$1]} number="$(($1 + 1))/$total"
  local ended=${5:-$SECONDS}
  local p f s
  p=$(awk '$1 == "passed" { n += $2 } END { print n + 0 }' "$counts")
  f=$(awk '$1 == "failed" { n += $2 } END { print n + 0 }' "$counts")
  s=$(awk '$1 == "skipped" { n += $2 } END { print n + 0 }' "$counts")
  if ((p + f + s == 0)) && [[ ${phase_kinds[$i]} != setup ]]; then
    ((status == 0)) && p=1
  fi
  sed -n "s/^skip /skipped ($title): /p; s/^fail /failed ($title): /p" "$counts" >>"$notes"
  if ((status != 0 && f == 0)); then
    f=1
    echo "failed ($title): the phase ended with status $status" >>"$notes"
  fi
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  local took
  took=$(duration $((ended - begin)))
  times[$i]="$title $took"
  if ((status != 0)); then
    say "== $number $title FAILED in $took: $p passed, $f failed, $s skipped"
  elif [[ ${phase_kinds[$i]} == setup ]]; then
    say "== $number $title done in $took"
  else
    say "== $number $title done in $took: $p passed, $f failed, $s skipped"
  fi
}

# Shows and counts the background phases that have ended; with "all", waits for every one, with
# a phase's number (from 0), for that one.
background_reap() {
  local i status
  for i in "${!background_pids[@]}"; do
    if kill -0 "${background_pids[$i]}" 2>/dev/null; then
      [[ $1 == all || $1 == "$i" ]] || continue
      say "== waiting for $((i + 1))/$total ${phase_titles[$i]}"
      local next=$((SECONDS - background_begins[i] + 25))
      while kill -0 "${background_pids[$i]}" 2>/dev/null; do
        sleep 1
        if ((SECONDS - background_begins[i] >= next)); then
          say "== $((i + 1))/$total ${phase_titles[$i]}: still running, $(duration $((SECONDS - background_begins[i]))) so far"
          next=$((next + 25))
        fi
      done
    fi
    status=0
    wait "${background_pids[$i]}" || status=$?
    say "== $((i + 1))/$total ${phase_titles[$i]}: its output"
    cat "$background_dir/$i.out"
    phase_end "$i" "$status" "${background_begins[$i]}" "$background_dir/$i.counts" \
      "$(cat "$background_dir/$i.ended")"
    unset "background_pids[$i]"
  done
}

run_phases() {
  local total=${#phase_titles[@]} started=$SECONDS counts notes times=() stopped=
  local passed=0 failed=0 skipped=0
  local background_dir background_pids=() background_begins=()
  notes=$(mktemp)
  counts=$(mktemp)
  background_dir=$(mktemp -d)
  export TOLVEX_COUNTS=$counts
  local i
  for i in "${!phase_titles[@]}"; do
    local title=${phase_titles[$i]} number="$((i + 1))/$total" status begin=$SECONDS
    if [[ ${phase_kinds[$i]} == background ]]; then
      say "== $number $title: started, beside the phases after it"
      : >"$background_dir/$i.counts"
      # Its time is until it ends, not until the run comes to show it.
      {
        status=0
        (export TOLVEX_COUNTS=$background_dir/$i.counts && eval "${phase_commands[$i]}") \
          >"$background_dir/$i.out" 2>&1 </dev/null || status=$?
        echo "$SECONDS" >"$background_dir/$i.ended"
        exit "$status"
      } &
      background_pids[$i]=$!
      background_begins[$i]=$begin
      continue
    fi
    if [[ -n ${phase_after[$i]} ]]; then
      local j
      for j in "${!phase_titles[@]}"; do
        [[ ${phase_titles[$j]} != "${phase_after[$i]}" ]] || background_reap "$j"
      done
      begin=$SECONDS
    fi
    say "== $number $title"
    : >"$counts"
    # In a subshell of its own: a bare eval in a pipeline under set -e reports 1 for any failure.
    if (eval "${phase_commands[$i]}") 2>&1 | say_when_quiet "$number $title"; then
      status=0
    else
      status=${PIPESTATUS[0]}
    fi
    phase_end "$i" "$status" "$begin" "$counts"
    background_reap ended
    if ((status != 0)) && [[ ${phase_kinds[$i]} == setup ]]; then
      stopped=$title
      break
    fi
  done
  background_reap all
  say "== verdict"
  awk -f "$phase_wrap" "$notes"
  [[ -z $stopped ]] || say "stopped: $stopped failed, so the phases after it did not run"
  local list
  list=$(printf '%s, ' "${times[@]}")
  say "times: ${list%, }"
  say "total time: $(duration $((SECONDS - started)))"
  rm -rf "$notes" "$counts" "$background_dir"
  say "summary: $passed passed, $failed failed, $skipped skipped"
  ((failed == 0))
}
