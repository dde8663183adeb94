#!/usr/bin/env bash
# Builds everything and runs every test layer. Usage: scripts/test.sh [--quick]
#   --quick skips the sanitizer build, the fuzz smoke runs and the benchmark smoke run.
#   VANTLE_LINT=0 skips the C++ lint (format check and clang-tidy).
#   VANTLE_DEBUG_INFO=lines builds with line tables only (-g1): backtraces keep file and line, and
#   the builds take about a third less time (CI sets it).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
cd "$root"
quick=0
[ "${1:-}" = "--quick" ] && quick=1
jobs="$(nproc 2>/dev/null || echo 2)"
# Extra configure arguments per build type, for VANTLE_DEBUG_INFO=lines.
relwithdebinfo_flags=()
debug_flags=()
if [ "${VANTLE_DEBUG_INFO:-full}" = lines ]; then
    relwithdebinfo_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
    debug_flags=(-DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1")
fi

# Each layer's wall time, printed at the end so the slow ones are plain to see.
section_name=""
section_start=$SECONDS
layer_times=()
section() {
    [ -n "$section_name" ] && layer_times+=("$(printf '%6ds  %s' $((SECONDS - section_start)) "$section_name")")
    section_name="$1"
    section_start=$SECONDS
    if [ -n "$1" ]; then echo "== $1 =="; fi
}

section "set-up (packages, interface modules, PostgreSQL)"
"$here/setup.sh" || { echo "setup failed"; exit 1; }

# The server's tests run over SQLite and over this throwaway PostgreSQL 15 (VANTLE_TEST_PG_URL).
source "$here/lib/postgres.sh"
if ! pg_start; then
    echo "PostgreSQL did not start: the server's PostgreSQL tests will fail"
    export VANTLE_TEST_PG_URL="postgresql://postgres@127.0.0.1:1/unavailable"
fi
trap pg_stop EXIT

passed=0
failed=0
failures=()
sum_lines() { awk '{ s += $1 } END { print s + 0 }'; }
record() { # name, exit code, tests passed, tests failed
    passed=$((passed + $3))
    failed=$((failed + $4))
    if [ "$2" -ne 0 ]; then failures+=("$1"); fi
}

# ctest's summary line: "100% tests passed, 0 tests failed out of 57"
run_ctest() { # name, test preset (CMakePresets.json: its folder, labels and environment)
    local name="$1" preset="$2"
    local log
    log="$(mktemp)"
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local total fails
    total="$(grep -oE 'tests failed out of [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)"
    fails="$(grep -oE '[0-9]+ tests failed out of' "$log" | grep -oE '^[0-9]+' | tail -1)"
    total=${total:-0}
    fails=${fails:-0}
    [ "$rc" -ne 0 ] && [ "$fails" -eq 0 ] && fails=1
    record "$name" "$rc" $((total - fails)) "$fails"
    rm -f "$log"
}

section "set-up script (Node.js check)"
log="$(mktemp)"
bash "$here/tests/setup-node-test.sh" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
line="$(grep -oE '[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)"
p="$(echo "$line" | grep -oE '^[0-9]+')"
f="$(echo "$line" | grep -oE '[0-9]+ failed' | grep -oE '^[0-9]+')"
f=${f:-0}
[ "$rc" -ne 0 ] && [ "$f" -eq 0 ] && f=1
record "set-up script" "$rc" "${p:-0}" "$f"
rm -f "$log"

section "native build (g++)"
cmake --preset default "${relwithdebinfo_flags[@]}" >/dev/null && cmake --build --preset default -j "$jobs"
build_rc=$?
if [ $build_rc -ne 0 ]; then
    record "native build" 1 0 1
else
    section "C++ unit tests"
    run_ctest "C++ unit tests" default
fi

# The C++ lint counts as two results: the format check and clang-tidy. VANTLE_LINT=0 skips it.
if [ "${VANTLE_LINT:-1}" != 0 ]; then
    section "C++ format (clang-format-19)"
    "$here/lint-cpp.sh" --format
    rc=$?
    record "C++ format" "$rc" $((rc == 0)) $((rc != 0))
    section "clang-tidy-19"
    if [ $build_rc -eq 0 ]; then
        # It reads build/compile_commands.json and the headers the build generates.
        "$here/lint-cpp.sh" --tidy build
        rc=$?
        record "clang-tidy" "$rc" $((rc == 0)) $((rc != 0))
    else
        record "clang-tidy" 1 0 1
    fi
fi

if [ $quick -eq 0 ]; then
    section "C++ unit tests under AddressSanitizer + UndefinedBehaviorSanitizer (clang-19)"
    if cmake --preset asan "${debug_flags[@]}" >/dev/null && cmake --build --preset asan -j "$jobs"; then
        run_ctest "sanitizer tests" asan
    else
        record "sanitizer build" 1 0 1
    fi

    section "fuzz smoke (libFuzzer, clang-19)"
    if cmake --preset fuzz "${relwithdebinfo_flags[@]}" >/dev/null && cmake --build --preset fuzz -j "$jobs"; then
        for f in build-fuzz/packages/rules/*_fuzz build-fuzz/packages/desktop-core/*_fuzz build-fuzz/packages/server/*_fuzz; do
            [ -x "$f" ] || continue
            corpus="$(mktemp -d)"
            seeds="packages/$(basename "$(dirname "$f")")/fuzz/corpus/$(basename "$f" _fuzz)"
            [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null
            if "$f" -max_total_time="${VANTLE_FUZZ_SECONDS:-20}" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
                echo "fuzz $(basename "$f"): ok ($(grep -oE '#[0-9]+' "$corpus.log" | tail -1 | tr -d '#') runs)"
                record "fuzz $(basename "$f")" 0 1 0
            else
                tail -40 "$corpus.log"
                record "fuzz $(basename "$f")" 1 0 1
            fi
            rm -rf "$corpus" "$corpus.log"
        done
    else
        record "fuzz build" 1 0 1
    fi

    if [ -x build/packages/desktop-core/vantle-bench ]; then
        section "benchmark smoke"
        if VANTLE_BENCH_SIZES=1000 build/packages/desktop-core/vantle-bench --benchmark_min_time=0.01s >/dev/null; then
            echo "benchmarks: ok"
            record "benchmark smoke" 0 1 0
        else
            record "benchmark smoke" 1 0 1
        fi
    fi

    if [ -x build/packages/server/vantle-server ]; then
        section "server benchmark smoke"
        if "$here/bench-server.sh" --smoke; then
            record "server benchmark smoke" 0 1 0
        else
            record "server benchmark smoke" 1 0 1
        fi
    fi
fi

if [ -x "$here/test-ui.sh" ] && [ -f ui/package.json ]; then
    section "interface tests"
    log="$(mktemp)"
    # The store and repeat tests of the interface check their results against the real core; the
    # account tests (server client, synchronised store, sync chaos) run against the real server.
    VANTLE_CMD="$root/build/src/cmd/vantle-cmd" VANTLE_SERVER="$root/build/packages/server/vantle-server" \
        "$here/test-ui.sh" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    # Each runner of the interface prints "N passed, N failed" or vitest's "Tests  N passed".
    # Runners colour their summaries; read them without the escape codes.
    sed -i 's/\x1b\[[0-9;]*m//g' "$log"
    # "Tests  1065 passed (1065)" or, with failures, "Tests  1 failed | 1064 passed (1065)".
    p="$(grep -E '^[[:space:]]*Tests[[:space:]]+' "$log" | grep -oE '[0-9]+ passed' | grep -oE '[0-9]+' | sum_lines)"
    e2e_p="$(grep -oE '[0-9]+ passed, [0-9]+ failed' "$log" | grep -oE '^[0-9]+' | sum_lines)"
    e2e_f="$(grep -oE '[0-9]+ passed, [0-9]+ failed' "$log" | grep -oE '[0-9]+ failed' | grep -oE '^[0-9]+' | sum_lines)"
    f=${e2e_f:-0}
    [ "$rc" -ne 0 ] && [ "$f" -eq 0 ] && f=1
    record "interface tests" "$rc" $(( ${p:-0} + ${e2e_p:-0} )) "$f"
    rm -f "$log"
fi

if [ -x "$here/test-desktop.sh" ] && [ $build_rc -eq 0 ] && [ -x build/src/main/vantle ]; then
    section "desktop tests (Xvfb)"
    log="$(mktemp)"
    "$here/test-desktop.sh" "$root/build" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    line="$(grep -oE '[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)"
    p="$(echo "$line" | grep -oE '^[0-9]+')"
    f="$(echo "$line" | grep -oE '[0-9]+ failed' | grep -oE '^[0-9]+')"
    f=${f:-0}
    [ "$rc" -ne 0 ] && [ "$f" -eq 0 ] && f=1
    record "desktop tests" "$rc" "${p:-0}" "$f"
    rm -f "$log"
fi

section ""
echo
echo "time by layer:"
printf '%s\n' "${layer_times[@]}"
echo "total: $((SECONDS / 60)) min $((SECONDS % 60)) s"
if [ ${#failures[@]} -gt 0 ]; then
    echo "failed layers: ${failures[*]}"
fi
echo "tests: $passed passed, $failed failed"
[ ${#failures[@]} -eq 0 ] && [ "$failed" -eq 0 ]
