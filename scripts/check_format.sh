#!/usr/bin/env bash
# Checks that the C++ lines changed against a base commit follow .clang-format.
#
#   scripts/check_format.sh                 # the changes of the last commit (HEAD~1..HEAD)
#   scripts/check_format.sh BASE            # the changes since BASE (a commit, branch or tag),
#                                           # including what is not committed yet
#   scripts/check_format.sh --merge-base    # the changes since the merge base with origin/main,
#                                           # else with main
#   scripts/check_format.sh --whole-files [BASE | --merge-base]
#                                           # every line of each changed file, not only the
#                                           # changed ones
#
# Exits 0 when every checked line is formatted, 1 listing the files that are not (with the
# changes clang-format would make), 2 on a usage error or a missing tool. CLANG_FORMAT names
# the clang-format to use (default: clang-format).
set -euo pipefail

clang_format="${CLANG_FORMAT:-clang-format}"
whole=0
base=""
for arg in "$@"; do
    case "$arg" in
    --whole-files) whole=1 ;;
    --merge-base)
        for candidate in origin/main main; do
            if git rev-parse --verify --quiet "$candidate^{commit}" >/dev/null; then
                base="$(git merge-base HEAD "$candidate")"
                break
            fi
        done
        if [[ -z "$base" ]]; then
            echo "check_format: neither origin/main nor main exists" >&2
            exit 2
        fi
        ;;
    -h | --help)
        sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "check_format: unknown option $arg" >&2
        exit 2
        ;;
    *) base="$arg" ;;
    esac
done

if ! command -v "$clang_format" >/dev/null; then
    echo "check_format: $clang_format not found (apt-get install clang-format)" >&2
    exit 2
fi
cd "$(git rev-parse --show-toplevel)"

# The base and what is compared with it: the last commit alone, or the work tree since BASE.
if [[ -z "$base" ]]; then
    if git rev-parse --verify --quiet HEAD~1 >/dev/null; then
        range=(HEAD~1 HEAD)
    else
        range=("$(git hash-object -t tree /dev/null)" HEAD)
    fi
else
    if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
        echo "check_format: unknown base $base" >&2
        exit 2
    fi
    range=("$base")
fi

patterns=('*.cpp' '*.h' '*.hpp' '*.cc')
mapfile -t files < <(git diff -M --name-only --diff-filter=ACMR "${range[@]}" -- "${patterns[@]}")
# A moved file is compared with its old place, so that only the lines changed in the move count.
declare -A moved_from
while IFS=$'\t' read -r _ old new; do
    moved_from["$new"]="$old"
done < <(git diff -M --name-status --diff-filter=R "${range[@]}" -- "${patterns[@]}")
if [[ ${#files[@]} -eq 0 ]]; then
    echo "check_format: no C++ file changed"
    exit 0
fi

# The text of a file as compared: the commit's when the range ends at a commit, else the
# work tree's.
content() {
    if [[ ${#range[@]} -eq 2 ]]; then git show "${range[1]}:$1"; else cat -- "$1"; fi
}

# The changed line ranges of a file, as --lines=FIRST:LAST options.
changed_lines() {
    local paths=("$1")
    [[ -n "${moved_from[$1]:-}" ]] && paths=("${moved_from[$1]}" "$1")
    git diff -M -U0 --no-color "${range[@]}" -- "${paths[@]}" |
        sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' |
        while read -r first count; do
            count="${count:-1}"
            [[ "$count" -eq 0 ]] && continue
            echo "--lines=$first:$((first + count - 1))"
        done
}

failed=()
for file in "${files[@]}"; do
    options=()
    if [[ $whole -eq 0 ]]; then
        mapfile -t options < <(changed_lines "$file")
        [[ ${#options[@]} -eq 0 ]] && continue
    fi
    original="$(content "$file")"
    formatted="$(printf '%s\n' "$original" |
        "$clang_format" --style=file --assume-filename="$file" "${options[@]}")"
    if [[ "$original" != "$formatted" ]]; then
        failed+=("$file")
        diff -u --label "$file" --label "$file (formatted)" <(printf '%s\n' "$original") \
            <(printf '%s\n' "$formatted") || true
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo
    echo "check_format: not formatted as .clang-format asks:"
    printf '  %s\n' "${failed[@]}"
    exit 1
fi
echo "check_format: ${#files[@]} changed C++ file(s) formatted"
