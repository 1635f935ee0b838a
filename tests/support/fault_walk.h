// Test helper for the allocation hook's fault injector: a run of some code
// with one chosen allocation failing, and a walk of that failure over every
// allocation an operation makes. Every fault test shares it.
#ifndef TARROW_TESTS_SUPPORT_FAULT_WALK_H
#define TARROW_TESTS_SUPPORT_FAULT_WALK_H

#include <stdint.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "capture_stderr.h"
#include "tarrow/memory.h"

namespace tarrow_test {

// What one run with allocation n failing did.
struct FaultRun {
    uint64_t n;           // the allocation made to fail (0: none)
    uint64_t attempted;   // allocations the run attempted
    std::string messages; // what it wrote to standard error

    // Whether the run got as far as the failing allocation.
    bool failed() const { return n != 0 && attempted >= n; }
};

// Runs body with allocation n failing (0: none) and standard error captured.
template <typename F> FaultRun run_failing(uint64_t n, F&& body)
{
    FaultRun run{n, 0, {}};
    run.messages = capture_stderr([&] {
        memory_fail_nth(n);
        std::forward<F>(body)();
        run.attempted = memory_allocations();
        memory_fail_nth(0);
    });
    return run;
}

// Walks a failing allocation over op: for n = 1, 2, ... calls set_up(), runs
// op() with allocation n failing, then check(run), until a run attempts fewer
// than n allocations (that last run failed none; check sees it too). Returns
// the number of allocations op makes when none fails.
template <typename SetUp, typename Op, typename Check> uint64_t walk_failures(SetUp&& set_up, Op&& op, Check&& check)
{
    for (uint64_t n = 1;; ++n) {
        set_up();
        const FaultRun run = run_failing(n, op);
        check(run);
        if (!run.failed()) {
            return n - 1;
        }
    }
}

// Whether a line reports a failed allocation: the critical line of the
// framework, a plugin or the launcher, or a line of the utility library.
inline bool reports_no_memory(const std::string& line)
{
    static const std::regex critical(R"(\[critical\] malloc\(\) failed in (\[\w+\] )?\w+\(\) - not enough memory)");
    static const std::regex utility(R"(malloc\(\) failed in \w+\(\) -- (not enough|out of) memory)");
    return std::regex_match(line, critical) || std::regex_match(line, utility);
}

inline bool any_reports_no_memory(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (reports_no_memory(line)) {
            return true;
        }
    }
    return false;
}

} // namespace tarrow_test

#endif
