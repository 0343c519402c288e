#!/usr/bin/env bash
# Dependabot's configuration, which neither workflow checker reads: version 2;
# each entry an ecosystem this project has, with a schedule GitHub accepts
# (daily, weekly, monthly, quarterly, semiannually, yearly, or cron with its
# cronjob), a cooldown, and its folders (directory: one, directories: a list)
# each holding what that ecosystem reads; and every set of pins in the
# project, the workflows' actions and each npm package.json, watched by an
# entry. GitHub says nothing about a folder that holds no pins: they would
# simply never be updated.
#
# usage: check_dependabot.sh FILE   (run from the project's root)
#
# Prints one line per problem, "FILE: MESSAGE", and exits 1 when there is
# any, 0 when there is none. It reads the plain form this project writes: one
# key a line, each entry opened by "- package-ecosystem:", a list of folders
# either inline ([/a, /b]) or one "- /a" a line.
set -u

file=$1
[ -f "$file" ] || {
    echo "$file: no such file"
    exit 1
}

problems=0
problem() {
    echo "$file: $*"
    problems=$((problems + 1))
}
value() {
    local v=${1#*:}
    v=${v%%#*}
    v=$(printf '%s' "$v" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    v=${v#[\"\']} && v=${v%[\"\']}
    printf '%s' "$v"
}

version='' entries=0 ecosystem='' interval='' cronjob='' cooldown=0 actions_watched=0
folders=() folder_keys=0 in_list=0
npm_watched=()
finish_entry() {
    [ -n "$ecosystem" ] || return 0
    local where="entry $entries ($ecosystem)" directory folder
    case $interval in
    daily | weekly | monthly | quarterly | semiannually | yearly) ;;
    cron) [ -n "$cronjob" ] || problem "$where: interval cron without a cronjob" ;;
    '') problem "$where: no schedule interval" ;;
    *) problem "$where: interval $interval, which GitHub does not accept (daily, weekly, monthly, quarterly, semiannually, yearly, cron)" ;;
    esac
    [ $cooldown -eq 1 ] || problem "$where: no cooldown: a release would be proposed the day it appears"
    [ $folder_keys -le 1 ] || problem "$where: both directory and directories"
    [ ${#folders[@]} -gt 0 ] || {
        problem "$where: no directory"
        return 0
    }
    for directory in "${folders[@]}"; do
        folder=${directory#/}
        folder=${folder%/}
        case $ecosystem in
        github-actions)
            if [ -n "$folder" ] || [ ! -d .github/workflows ]; then
                problem "$where: directory $directory: the workflows' actions are read from / (.github/workflows)"
            else
                actions_watched=1
            fi
            ;;
        npm)
            if [ -f "./$folder/package.json" ] && [ -f "./$folder/package-lock.json" ]; then
                npm_watched+=("./${folder:+$folder/}package.json")
            else
                problem "$where: directory $directory holds no package.json with its package-lock.json"
            fi
            ;;
        *)
            problem "$where: this project has no $ecosystem pins"
            return 0
            ;;
        esac
    done
}

while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [[ $line =~ ^[[:space:]]*# ]] && continue
    if [ $in_list -eq 1 ]; then
        case $line in
        *[![:space:]]*) ;;
        *) continue ;;
        esac
        if [[ $line =~ ^[[:space:]]*-[[:space:]]*([^#]*[^#[:space:]]) ]] && [[ $line != *package-ecosystem:* ]]; then
            entry=${BASH_REMATCH[1]}
            entry=${entry#[\"\']} && entry=${entry%[\"\']}
            folders+=("$entry")
            continue
        fi
        in_list=0
    fi
    case $line in
    version:*) version=$(value "$line") ;;
    *-*package-ecosystem:*)
        finish_entry
        entries=$((entries + 1)) ecosystem=$(value "$line") interval='' cronjob='' cooldown=0
        folders=() folder_keys=0
        ;;
    *directories:*)
        folder_keys=$((folder_keys + 1))
        list=$(value "$line")
        if [ -z "$list" ]; then
            in_list=1
        else
            list=${list#[} && list=${list%]}
            IFS=',' read -ra items <<<"$list"
            for entry in "${items[@]}"; do
                entry=$(printf '%s' "$entry" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
                entry=${entry#[\"\']} && entry=${entry%[\"\']}
                [ -z "$entry" ] || folders+=("$entry")
            done
        fi
        ;;
    *directory:*)
        folder_keys=$((folder_keys + 1))
        folders+=("$(value "$line")")
        ;;
    *cronjob:*) cronjob=$(value "$line") ;;
    *interval:*) interval=$(value "$line") ;;
    *cooldown:*) cooldown=1 ;;
    esac
done <"$file"
finish_entry

[ "$version" = 2 ] || problem "version ${version:-(none)}, not 2"
[ $entries -gt 0 ] || problem "no entry under updates"
if [ $entries -gt 0 ]; then
    compgen -G '.github/workflows/*.y*ml' >/dev/null && [ $actions_watched -eq 0 ] &&
        problem "no github-actions entry: the workflows' actions would never be updated"
    while IFS= read -r pins; do
        printf '%s\n' "${npm_watched[@]}" | grep -Fqx "$pins" ||
            problem "no npm entry for ${pins#./}: its pins would never be updated"
    done < <(find . -name package.json -not -path './build/*' -not -path '*/node_modules/*' -not -path './.git/*' | sort)
fi
[ $problems -eq 0 ]
