#pragma once
// The targets a benchmark measures, printed after its run as one line each for scripts/bench:
//   KORVA-TARGET name=<area.what> measured=<value> goal=<op><value> unit=<x|s|ms>
// Ratios compare thread CPU times measured in the same run, so other programs' load cancels out.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace korva::bench {

/// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Target {
    std::string name;
    double measured;
    std::string goal; ///< "<=1.5" or ">=100"
    std::string unit; ///< x, s or ms
};

inline std::vector<Target>& targets() {
    static std::vector<Target> all;
    return all;
}

/// Records a target's measurement (the last one of a name wins: a benchmark may run it again).
inline void reportTarget(const std::string& name, double measured, const std::string& goal,
                         const std::string& unit = "x") {
    for (Target& t : targets())
        if (t.name == name) {
            t = {name, measured, goal, unit};
            return;
        }
    targets().push_back({name, measured, goal, unit});
}

/// Prints the recorded targets; call after the benchmarks ran.
inline void printTargets() {
    for (const Target& t : targets())
        std::printf(t.measured >= 100 ? "KORVA-TARGET name=%s measured=%.0f goal=%s unit=%s\n"
                                      : "KORVA-TARGET name=%s measured=%.3g goal=%s unit=%s\n",
                    t.name.c_str(), t.measured, t.goal.c_str(), t.unit.c_str());
    std::fflush(stdout);
}

} // namespace korva::bench
