# SPDX-License-Identifier: MIT
# CTest's progress in 80 columns: the "Start" lines go (each test has its result line), and a
# passed or skipped test's line becomes "  12/250 Passed 0.01 sec Suite.Test", losing the middle
# of a name too long to fit. A failed test keeps CTest's whole line; the results file
# (ctest-results.xml) and the list of skipped tests have every name in full.
BEGIN { width = 80 }
/^ +Start +[0-9]+: / { next }
/^Internal ctest changing into directory/ { next }
match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) {
    head = substr($0, 1, RLENGTH)
    rest = substr($0, RLENGTH + 1)
    if (match(rest, / \.* *(Passed|\*\*\*Skipped) +[0-9.]+ sec$/)) {
        progress = head
        sub(/ Test.*/, "", progress)
        name = substr(rest, 1, RSTART - 1)
        result = substr(rest, RSTART)
        sub(/^ \.* */, "", result)
        gsub(/ +/, " ", result)
        line = progress " " result " "
        room = width - length(line)
        if (length(name) > room) {
            keep = room - 3
            name = substr(name, 1, int(keep / 2)) "..." substr(name, length(name) - (keep - int(keep / 2)) + 1)
        }
        print line name
        fflush()
        next
    }
}
{ print; fflush() }
