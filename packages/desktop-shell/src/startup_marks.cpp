#include "startup_marks.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace vantle::shell {

StartupMarks::StartupMarks(WithoutT0 without_t0) {
    m_enabled = std::getenv("VANTLE_STARTUP_MARKS") != nullptr;
    const char* t0 = std::getenv("VANTLE_T0_NS");
    if (t0 != nullptr) {
        m_t0_ns = std::strtoll(t0, nullptr, 10);
    } else if (without_t0 == WithoutT0::CountFromNow) {
        m_t0_ns = now_ns();
    } else {
        m_enabled = false;
    }
}

void StartupMarks::mark(std::string_view name) const {
    if (m_enabled) {
        std::fprintf(stderr, "vantle-mark %s %.1f\n", std::string(name).c_str(),
                     static_cast<double>(now_ns() - m_t0_ns) / 1e6);
    }
}

void StartupMarks::page_mark(std::string_view name, double page_ms) const {
    if (m_enabled) {
        std::fprintf(stderr, "vantle-page-mark %s %.1f\n", std::string(name).c_str(), page_ms);
    }
}

void StartupMarks::dispatch_time(std::string_view command, long long started_ns) const {
    if (m_enabled) {
        std::fprintf(stderr, "vantle-dispatch %s %.3f\n", std::string(command).c_str(),
                     static_cast<double>(now_ns() - started_ns) / 1e6);
    }
}

long long StartupMarks::now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace vantle::shell
