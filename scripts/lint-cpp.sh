#!/usr/bin/env bash
# C++ lint of our own sources: clang-format's style (.clang-format) and clang-tidy's checks (.clang-tidy).
# Usage: scripts/lint-cpp.sh [--format | --tidy | --fix] [--with-tests] [BUILD_DIR]
#   (no option)   both checks; exits non-zero when either finds something
#   --format      only the format check (every tracked C++ file)
#   --tidy        only clang-tidy, over the program's translation units in BUILD_DIR/compile_commands.json
#                 (default build/, configured and built first: the generated headers must exist)
#   --with-tests  clang-tidy also reads the tests and benchmarks (about twice the time)
#   --fix         rewrites every file in the format instead of checking it
# A unit clang-tidy passed is remembered in BUILD_DIR/lint-cache/ until it, one of our headers, the build's
# flags, .clang-tidy or clang-tidy change.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mode=all
with_tests=0
build=build
for arg in "$@"; do
    case "$arg" in
    --format | --tidy | --fix) mode="${arg#--}" ;;
    --with-tests) with_tests=1 ;;
    -*)
        echo "usage: scripts/lint-cpp.sh [--format | --tidy | --fix] [--with-tests] [BUILD_DIR]" >&2
        exit 2
        ;;
    *) build="$arg" ;;
    esac
done
build="$(realpath -m "$build")"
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
            awk '{ printf "  %s (%d %s)\n", $2, $1, $1 == 1 ? "place" : "places" }'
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
    for f in "${sources[@]}"; do
        if [ $with_tests -eq 1 ] || ! [[ "/$f" =~ /(tests|bench|fuzz)/ ]]; then ours["$root/$f"]=1; fi
    done
    local units=()
    while IFS= read -r f; do
        [ -n "${ours[$f]:-}" ] && units+=("$f")
    done < <(grep -oE '"file": "[^"]+"' "$db" | cut -d'"' -f4 | sort -u)
    if [ ${#units[@]} -eq 0 ]; then
        echo "lint-cpp: none of our sources is in $db" >&2
        return 2
    fi

    # What every unit's result depends on besides its own text.
    local cache="$build/lint-cache" shared
    mkdir -p "$cache"
    shared="$({
        "$clang_tidy" --version
        cat .clang-tidy "$db"
        git ls-files -z -- '*.hpp' '*.h' | xargs -0 cat
    } | sha256sum | cut -c1-64)"
    local todo=() keys=() key
    for f in "${units[@]}"; do
        key="$( (echo "$shared" && cat "$f") | sha256sum | cut -c1-64)"
        [ -e "$cache/$key" ] || {
            todo+=("$f")
            keys+=("$key")
        }
    done

    local out start
    out="$(mktemp -d)"
    start=$(date +%s)
    # One clang-tidy per unit, $jobs at a time, each writing its own log so the output does not interleave;
    # a clean unit leaves its key in the cache. Headers are checked where our units include them; the build
    # folder's generated ones are left out.
    local i
    for i in "${!todo[@]}"; do printf '%s\0%s\0' "${todo[$i]}" "${keys[$i]}"; done |
        xargs -0 -n 2 -P "$jobs" sh -c '
            if "$1" -p "$2" --quiet --header-filter="^$3/(packages|src)/" "$6" >"$5/$7.log" 2>&1; then
                touch "$4/$7"
            else
                touch "$5/failed"
            fi' _ "$clang_tidy" "$build" "$root" "$cache" "$out"
    local seconds=$(($(date +%s) - start))
    local checked="${#todo[@]} units checked, $((${#units[@]} - ${#todo[@]})) unchanged since a clean run"

    # A header's finding shows up once per unit that includes it: count each place once.
    local findings
    findings="$(cat "$out"/*.log 2>/dev/null | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u)"
    local count=0 rc=0
    [ -n "$findings" ] && count="$(printf '%s\n' "$findings" | wc -l)"
    if [ "$count" -gt 0 ] || [ -e "$out/failed" ]; then
        rc=1
        if [ "$count" -gt 0 ]; then
            printf '%s\n' "$findings" | sed "s|^$root/|  |"
            echo "clang-tidy: by check:"
            printf '%s\n' "$findings" | grep -oE '\[[^]]+\]$' | tr -d '[]' | tr ',' '\n' |
                grep -v '^-warnings-as-errors$' | sort | uniq -c | sort -rn | awk '{ printf "  %5d %s\n", $1, $2 }'
        else
            # clang-tidy failed without a finding of the usual form: show what it said.
            cat "$out"/*.log
        fi
        local files
        files="$(printf '%s\n' "$findings" | grep -v '^$' | cut -d: -f1 | sort -u | wc -l)"
        echo "clang-tidy: $count findings in $files files ($checked, $jobs jobs, ${seconds}s)"
    else
        echo "clang-tidy: ${#units[@]} units clean ($checked, $jobs jobs, ${seconds}s)"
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
