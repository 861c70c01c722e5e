#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages: each one formats without a single warning, and names
# every option that its program's usage lines print.
# Usage: man_pages_test.sh MAN_FOLDER PROGRAM...
set -uo pipefail

man_folder=$1
shift
failures=0
checks=0

fail() {
    echo "FAIL: $*"
    ((failures++))
}

# The options of a usage screen: the first word of each indented line that
# begins with "-", as "-help", "-fr:N", "-p:profile".
usage_options() {
    sed -n 's/^[[:space:]]\{1,\}\(-[[:alnum:]][^[:space:]]*\).*/\1/p'
}

# True when the formatted page holds OPTION as a word of its own.
names_option() {
    local pattern
    pattern=$(printf '%s' "$2" | sed 's/[].[*^$\\/]/\\&/g')
    grep -Eq "(^|[^[:alnum:]-])${pattern}([^[:alnum:]:-]|$)" <<<"$1"
}

for program in "$@"; do
    name=${program##*/}
    page=$man_folder/$name.1
    ((checks++))
    if [[ ! -f $page ]]; then
        fail "$name has no page $page"
        continue
    fi

    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "$page: groff warns:"$'\n'"$warnings"

    # Formatted wide and without hyphenation, so that no option is broken.
    text=$(LC_ALL=C.UTF-8 groff -man -Tascii -rHY=0 -rLL=250n -P-cbou "$page" 2>/dev/null)
    grep -q "^NAME" <<<"$text" || fail "$page: no NAME section"
    grep -Eq "^ +$name - " <<<"$text" || fail "$page: NAME does not read \"$name - ...\""

    options=$("$program" -help </dev/null | usage_options | sort -u)
    [[ -n $options ]] || fail "$name -help lists no options"
    for option in $options; do
        ((checks++))
        names_option "$text" "$option" || fail "$page does not name $option"
    done
done

echo "man pages: $((checks - failures)) passed, $failures failed"
((failures == 0))
