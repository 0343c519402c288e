#!/usr/bin/env bash
# What neither workflow checker knows of the actions a workflow uses: each
# step's "uses:" pinned by a full commit with its version beside it
# ("OWNER/REPO@COMMIT # vX.Y.Z"), that commit and version recorded in
# pinned_actions.txt beside this script, a major that runs on Node 24, and
# every key under the step's "with:" an input of that commit's action.yml.
# A step's time limit is below its job's, so that a hang fails the step and
# the steps after it that show what happened still run, where the job's limit
# would cancel them. An artifact uploaded from a job of a matrix is named for
# its leg, so that
# no leg overwrites another's. A workflow that runs the release check passes
# it, in WINDOWS_IMAGES, the same Windows images as its matrix, so that no
# image's record can be left out unnoticed.
#
# usage: check_actions.sh WORKFLOW...   (run from the project's root)
#
# Prints one line per problem, "FILE:LINE: MESSAGE", and exits 1 when there
# is any, 0 when there is none. It reads the plain form this project writes:
# steps as a block list, one key a line, "with:" keys one a line under it.
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
TABLE=$HERE/pinned_actions.txt
[ -f "$TABLE" ] || {
    echo "$TABLE: no such file"
    exit 1
}
[ $# -gt 0 ] || {
    echo "usage: check_actions.sh WORKFLOW..."
    exit 2
}

status=0
for file in "$@"; do
    [ -f "$file" ] || {
        echo "$file: no such file"
        status=1
        continue
    }
    awk -v file="$file" -v table_name="tests/ci/pinned_actions.txt" '
        function problem(line, text) { printf "%s:%d: %s\n", file, line, text; problems++ }
        function indent(s) { match(s, /^ */); return RLENGTH }
        function value(s) {
            sub(/^[^:]*:[ \t]*/, "", s)
            return s
        }
        # The step that ended: its uses: against the table, its with: keys
        # against the inputs of the commit it is pinned to.
        function end_step(   spec, comment, action, ref, version, major, n, i, key, known) {
            if (uses_line == 0) { with_count = 0; return }
            spec = uses_text
            comment = ""
            if (index(spec, "#") > 0) {
                comment = substr(spec, index(spec, "#") + 1)
                spec = substr(spec, 1, index(spec, "#") - 1)
            }
            gsub(/^[ \t"\047]+|[ \t"\047]+$/, "", spec)
            gsub(/^[ \t]+|[ \t]+$/, "", comment)
            if (spec ~ /^\.\//) { uses_line = 0; with_count = 0; return }
            action = spec; sub(/@.*/, "", action)
            ref = spec; sub(/^[^@]*@?/, "", ref)
            if (length(ref) != 40 || ref !~ /^[0-9a-f]+$/ || comment !~ /^v[0-9]+\.[0-9]+\.[0-9]+$/) {
                problem(uses_line, spec " is not pinned by a full commit with its version beside it (\"" action "@COMMIT # vX.Y.Z\")")
            } else if (!(action in node24)) {
                problem(uses_line, action " is not in " table_name)
            } else {
                major = comment; sub(/\..*/, "", major)
                if (substr(major, 2) + 0 < substr(node24[action], 2) + 0) {
                    problem(uses_line, action " " major " runs on Node 20: " node24[action] " is its first major on Node 24")
                } else if (!((action "@" ref) in inputs) || version_of[action "@" ref] != comment) {
                    problem(uses_line, action "@" ref " # " comment " is not in " table_name ": record that commit with the inputs of its action.yml")
                } else {
                    known = inputs[action "@" ref]
                    for (i = 1; i <= with_count; i++) {
                        key = with_key[i]
                        if (action == "actions/upload-artifact" && key == "name" && job_matrix && with_value[i] !~ /\$\{\{ *matrix\./)
                            problem(with_line[i], "artifact " with_value[i] " of a job of a matrix, named for no leg: each leg would overwrite the same artifact")
                        if (index(known, " " key " ") == 0)
                            problem(with_line[i], key " is no input of " action " " comment " (its inputs:" substr(known, 1, length(known) - 1) ")")
                    }
                }
            }
            uses_line = 0; with_count = 0
        }
        # The job that ended: each step limit against the job limit.
        function end_job(   i) {
            for (i = 1; i <= step_limits; i++)
                if (job_limit != "" && step_limit[i] + 0 >= job_limit + 0)
                    problem(step_limit_line[i], "a step limit of " step_limit[i] " minutes, not below its job limit of " job_limit ": the job would be cancelled first, and the steps after it with it")
            step_limits = 0; job_limit = ""
        }
        function step_key(text, line) {
            in_with = 0
            if (text ~ /^timeout-minutes:/) { step_limits++; step_limit[step_limits] = value(text); step_limit_line[step_limits] = line }
            if (text ~ /^uses:/) { uses_line = line; uses_text = value(text); seen_uses[line] = 1 }
            else if (text ~ /^with:[ \t]*$/) { in_with = 1; with_col = 0 }
        }
        FNR == NR {
            if ($0 ~ /^[ \t]*(#|$)/) next
            split($1, parts, "@")
            node24[parts[1]] = $4
            version_of[$1 "@" $2] = $3
            known = " "
            for (i = 5; i <= NF; i++) known = known $i " "
            inputs[$1 "@" $2] = known
            next
        }
        {
            line = $0
            sub(/\r$/, "", line)
            if (line ~ /^[ \t]*(#|$)/) next
            ind = indent(line)
            if (line ~ /^ *uses:/ || line ~ /^ *- *uses:/) all_uses[FNR] = 1
            if (line ~ /WINDOWS_IMAGES:/) { images = value(line); images_line = FNR }
            if (line ~ /^ *os: *\[/) { matrix = line; sub(/^[^[]*\[/, "", matrix); sub(/\].*/, "", matrix); matrix_line = FNR }
            if (line ~ /check_release\.sh/) release_line = FNR
            if (line ~ /^jobs:/) in_jobs = 1
            if (in_jobs && line ~ /^  [A-Za-z0-9_-]+:[ \t]*$/) { end_step(); end_job(); job_matrix = 0 }
            if (in_jobs && line ~ /^    timeout-minutes:/) job_limit = value(line)
            if (in_jobs && line ~ /^ +matrix:/ && steps_ind < 0) job_matrix = 1
            if (steps_ind >= 0 && ind <= steps_ind && !(ind == dash_col && line ~ /^ *- /)) {
                end_step(); steps_ind = -1; dash_col = -1; key_col = -1
            }
            if (line ~ /^ *steps:[ \t]*$/) { end_step(); steps_ind = ind; dash_col = -1; key_col = -1; next }
            if (steps_ind < 0) next
            if (line ~ /^ *- / && (dash_col < 0 || ind == dash_col)) {
                end_step()
                dash_col = ind
                rest = substr(line, ind + 3)
                sub(/^ */, "", rest)
                key_col = ind + 2
                step_key(rest, FNR)
                next
            }
            if (ind == key_col) { step_key(substr(line, ind + 1), FNR); next }
            if (in_with && ind > key_col) {
                if (with_col == 0) with_col = ind
                if (ind == with_col) {
                    key = substr(line, ind + 1)
                    if (key ~ /^[A-Za-z0-9_-]+:/) {
                        sub(/:.*/, "", key)
                        with_count++
                        with_key[with_count] = key
                        with_line[with_count] = FNR
                        with_value[with_count] = value(substr(line, ind + 1))
                    }
                }
            }
        }
        END {
            end_step()
            end_job()
            for (l in all_uses) if (!(l in seen_uses)) problem(l, "a uses: outside a step list this check reads")
            if (release_line) {
                n = split(matrix, m, /[ ,]+/)
                want = ""
                for (i = 1; i <= n; i++) if (m[i] != "") want = want " " m[i]
                got = images
                gsub(/[ \t"\047]+/, " ", got)
                got = " " got " "
                gsub(/ +/, " ", got)
                if (images_line == 0) problem(release_line, "the release check is given no WINDOWS_IMAGES")
                else if (matrix_line == 0) problem(images_line, "WINDOWS_IMAGES, but no matrix \"os: [...]\" to compare it with")
                else if (got != want " ") problem(images_line, "WINDOWS_IMAGES is" got "but the matrix runs" want)
            }
            exit problems > 0
        }
    ' "$TABLE" "$file" || status=1
done
exit $status
