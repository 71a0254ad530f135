# SPDX-License-Identifier: MIT
# The project's own lines in 80 columns: a longer line breaks at its last space that fits (in a
# word, a path say, when none does), and what follows is indented two more than the line was.
BEGIN { width = 80 }
{
    line = $0
    match(line, /^ */)
    prefix = substr(line, 1, RLENGTH)
    line = substr(line, RLENGTH + 1)
    while (length(prefix line) > width) {
        room = width - length(prefix)
        cut = 0
        for (i = room + 1; i > 1; i--) {
            if (substr(line, i, 1) == " ") {
                cut = i
                break
            }
        }
        if (cut == 0) {
            cut = room + 1
        }
        head = substr(line, 1, cut - 1)
        sub(/ +$/, "", head)
        print prefix head
        line = substr(line, cut)
        sub(/^ +/, "", line)
        if (!continued) {
            prefix = prefix "  "
            continued = 1
        }
    }
    print prefix line
    continued = 0
}
