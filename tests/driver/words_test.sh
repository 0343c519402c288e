#!/usr/bin/env bash
# The driver's words have one home, ./lpg help; the README's table of words
# must name each of them, and no other.
#
# usage: words_test.sh SOURCE_DIR
set -u

SOURCE=$1
help_words=$("$SOURCE/lpg" help | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | LC_ALL=C sort -u)
# The backquotes are Markdown's, around each word in the table's first column.
# shellcheck disable=SC2016
readme_words=$(sed -n 's/^| `\.\/lpg \([a-z][a-z0-9-]*\)[^|]*` |.*/\1/p' "$SOURCE/README.md" | LC_ALL=C sort -u)

result=0
[ -n "$help_words" ] || {
    echo "FAIL: ./lpg help lists no word"
    result=1
}
only_help=$(LC_ALL=C comm -23 <(echo "$help_words") <(echo "$readme_words"))
only_readme=$(LC_ALL=C comm -13 <(echo "$help_words") <(echo "$readme_words"))
if [ -n "$only_help" ]; then
    echo "FAIL: in ./lpg help but not in README.md's table of words: $(paste -sd' ' <<<"$only_help")"
    result=1
fi
if [ -n "$only_readme" ]; then
    echo "FAIL: in README.md's table of words but not in ./lpg help: $(paste -sd' ' <<<"$only_readme")"
    result=1
fi
[ $result -eq 0 ] && echo "README.md names every word of ./lpg help: $(paste -sd' ' <<<"$help_words")"
exit $result
