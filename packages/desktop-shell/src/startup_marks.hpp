#pragma once

#include <string_view>

namespace vantle::shell {

// Start-up figures for benchmarks, on stderr, only when VANTLE_STARTUP_MARKS is set. Times count from
// VANTLE_T0_NS (CLOCK_MONOTONIC, set by whoever started us: the benchmark, or the launcher just before
// exec). scripts/bench-desktop.sh and tests/desktop/bench.mjs read these lines, so their form is fixed.
class StartupMarks {
public:
    // What to count from when VANTLE_T0_NS is not set: now (the program's own start), or nothing at
    // all, which keeps every mark quiet.
    enum class WithoutT0 { CountFromNow, StayQuiet };

    // Reads the environment once.
    explicit StartupMarks(WithoutT0 without_t0 = WithoutT0::CountFromNow);

    bool enabled() const { return m_enabled; }
    // "vantle-mark NAME MS", milliseconds since t0 with one decimal.
    void mark(std::string_view name) const;
    // "vantle-page-mark NAME MS": a mark the page took, at its own time (milliseconds from its navigation).
    void page_mark(std::string_view name, double page_ms) const;
    // "vantle-dispatch COMMAND MS": how long the core took for one call, from `started_ns`.
    void dispatch_time(std::string_view command, long long started_ns) const;

    // CLOCK_MONOTONIC in nanoseconds, the clock VANTLE_T0_NS is read on.
    static long long now_ns();

private:
    bool m_enabled = false;
    long long m_t0_ns = 0;
};

} // namespace vantle::shell
