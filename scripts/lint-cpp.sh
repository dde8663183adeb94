#!/usr/bin/env bash
# C++ lint of our own sources: clang-format's style (.clang-format) and clang-tidy's checks (.clang-tidy).
# Usage: scripts/lint-cpp.sh [--format | --tidy | --fix] [BUILD_DIR]
#   (no option)  both checks; exits non-zero when either finds something
#   --format     only the format check
#   --tidy       only clang-tidy, over the translation units in BUILD_DIR/compile_commands.json (default build/,
#                configured and built first: the generated headers must exist)
#   --fix        rewrites every file in the format instead of checking it
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mode=all
case "${1:-}" in
--format | --tidy | --fix)
    mode="${1#--}"
    shift
    ;;
-*)
    echo "usage: scripts/lint-cpp.sh [--format | --tidy | --fix] [BUILD_DIR]" >&2
    exit 2
    ;;
esac
build="$(realpath -m "${1:-build}")"
jobs="$(nproc 2>/dev/null || echo 2)"
clang_format="${CLANG_FORMAT:-clang-format-19}"
clang_tidy="${CLANG_TIDY:-clang-tidy-19}"

# Our C++ files: what git tracks (generated and third-party files are not tracked).
mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
if [ ${#sources[@]} -eq 0 ]; then
    echo "lint-cpp: no C++ files found (run it in a git checkout)" >&2
    exit 2
fi

need() {
    command -v "$1" >/dev/null || {
        echo "lint-cpp: $1 is missing (install the packages in scripts/packages.txt)" >&2
        exit 2
    }
}

format_check() {
    need "$clang_format"
    local log
    log="$(mktemp)"
    "$clang_format" --dry-run -Werror "${sources[@]}" 2>"$log"
    local rc=$?
    local places files
    places="$(grep -c -- '-Wclang-format-violations' "$log")"
    files="$(grep -- '-Wclang-format-violations' "$log" | cut -d: -f1 | sort -u | wc -l)"
    if [ "$rc" -ne 0 ]; then
        grep -- '-Wclang-format-violations' "$log" | cut -d: -f1 | sort | uniq -c |
            awk '{ printf "  %s (%d places)\n", $2, $1 }'
        # Anything that is not a style finding (a file clang-format cannot read) is shown whole.
        grep -v -- '-Wclang-format-violations' "$log" | grep -E '^[^ ].*: error: ' || true
        echo "format: $files of ${#sources[@]} files differ from .clang-format in $places places" \
            "(fix: scripts/lint-cpp.sh --fix)"
    else
        echo "format: ${#sources[@]} files follow .clang-format"
    fi
    rm -f "$log"
    return "$rc"
}

format_fix() {
    need "$clang_format"
    "$clang_format" -i "${sources[@]}" && echo "format: ${#sources[@]} files formatted"
}

tidy_check() {
    need "$clang_tidy"
    local db="$build/compile_commands.json"
    if [ ! -f "$db" ]; then
        echo "lint-cpp: $db is missing (cmake --preset default && cmake --build --preset default)" >&2
        return 2
    fi
    # The translation units of ours the build compiles; generated sources are not in git's list.
    local -A ours=()
    local f
    for f in "${sources[@]}"; do ours["$root/$f"]=1; done
    local units=()
    while IFS= read -r f; do
        [ -n "${ours[$f]:-}" ] && units+=("$f")
    done < <(grep -oE '"file": "[^"]+"' "$db" | cut -d'"' -f4 | sort -u)
    if [ ${#units[@]} -eq 0 ]; then
        echo "lint-cpp: none of our sources is in $db" >&2
        return 2
    fi

    local out start
    out="$(mktemp -d)"
    start=$(date +%s)
    # One clang-tidy per unit, $jobs at a time, each writing its own log so the output does not interleave.
    # Headers are checked where our units include them; the build folder's generated ones are left out.
    printf '%s\0' "${units[@]}" |
        xargs -0 -P "$jobs" -I{} sh -c '"$1" -p "$2" --quiet --header-filter="^$3/(packages|src)/" "$4" \
            >"$5/$(echo "$4" | tr / _).log" 2>&1 || touch "$5/failed"' \
            _ "$clang_tidy" "$build" "$root" {} "$out"
    local seconds=$(($(date +%s) - start))

    # A header's finding shows up once per unit that includes it: count each place once.
    local findings
    findings="$(cat "$out"/*.log | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u)"
    local count=0 rc=0
    [ -n "$findings" ] && count="$(printf '%s\n' "$findings" | wc -l)"
    if [ "$count" -gt 0 ] || [ -e "$out/failed" ]; then
        rc=1
        if [ "$count" -gt 0 ]; then
            printf '%s\n' "$findings" | sed "s|^$root/|  |"
            echo "clang-tidy: by check:"
            printf '%s\n' "$findings" | grep -oE '\[[^]]+\]$' | tr -d '[]' | tr ',' '\n' |
                grep -vE '^-Werror' | sort | uniq -c | sort -rn | awk '{ printf "  %5d %s\n", $1, $2 }'
        else
            # clang-tidy failed without a finding of the usual form: show what it said.
            cat "$out"/*.log
        fi
        local files
        files="$(printf '%s\n' "$findings" | grep -v '^$' | cut -d: -f1 | sort -u | wc -l)"
        echo "clang-tidy: $count findings in $files files (${#units[@]} units, $jobs jobs, ${seconds}s)"
    else
        echo "clang-tidy: ${#units[@]} units clean ($jobs jobs, ${seconds}s)"
    fi
    rm -rf "$out"
    return "$rc"
}

case "$mode" in
fix) format_fix ;;
format) format_check ;;
tidy) tidy_check ;;
all)
    format_check
    f=$?
    tidy_check
    t=$?
    [ "$f" -eq 0 ] && [ "$t" -eq 0 ]
    ;;
esac
