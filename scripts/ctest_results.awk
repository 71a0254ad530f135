# SPDX-License-Identifier: MIT
# Reads CTest's JUnit results (--output-junit) and prints, in the count lines of scripts/phases.sh,
# a line "skip NAME: REASON" for each skipped test (the reason is GoogleTest's skip message),
# "fail NAME" for each failed one, then "passed N", "failed N" and "skipped N". A test that did
# not run for another reason than a skip (its program missing, say) is a failure.

function attribute(line, key) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    return unescape(substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3))
}

function unescape(text) {
    gsub(/&lt;/, "<", text)
    gsub(/&gt;/, ">", text)
    gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "'", text)
    gsub(/&amp;/, "\\&", text)
    return text
}

/<testcase / {
    name = attribute($0, "name")
    status = attribute($0, "status")
    why_not_run = ""
    reason = ""
    in_reason = 0
}
/<skipped message=/ { why_not_run = attribute($0, "message") }
# GoogleTest's skip: "file:line: Skipped", the message's lines, then "[  SKIPPED ] name".
in_reason && /^\[  SKIPPED \]/ { in_reason = 0 }
in_reason { reason = reason (reason == "" ? "" : " ") unescape($0) }
/: Skipped$/ { in_reason = 1 }
/<\/testcase>/ {
    if (status == "run") {
        passed++
    } else if (status == "disabled") {
        skipped++
        print "skip " name ": disabled"
    } else if (status == "notrun" && why_not_run ~ /^(SKIP_REGULAR_EXPRESSION_MATCHED|SKIP_RETURN_CODE)/) {
        skipped++
        print "skip " name ": " (reason == "" ? "no reason given" : reason)
    } else {
        failed++
        print "fail " name (status == "notrun" ? " (not run: " why_not_run ")" : "")
    }
}
END {
    print "passed " passed + 0
    print "failed " failed + 0
    print "skipped " skipped + 0
}
