/* Step tables: started in order, a failed start undoes the steps done last
 * first (not the failing one, not the ones after it), and a stop undoes
 * every step last first; steps without a stop are passed over. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_steps.h"

namespace {

struct trail {
    std::vector<std::string> seen;
    std::string failing; /* the may-fail step that answers 0 */
};

/* Steps of no context note themselves here. */
trail* g_trail = nullptr;

template <char Name> int start_may_fail(trail* t)
{
    t->seen.push_back(std::string("start ") + Name);
    return t->failing == std::string(1, Name) ? 0 : 1;
}
template <char Name> void start(trail* t) { t->seen.push_back(std::string("start ") + Name); }
template <char Name> void stop(trail* t) { t->seen.push_back(std::string("stop ") + Name); }
template <char Name> void stop_without_context() { g_trail->seen.push_back(std::string("stop ") + Name); }

using step = plugin_step<trail>;

const step k_steps[] = {
    step::may_fail("a", start_may_fail<'a'>, stop<'a'>),
    step::cannot_fail("b", start<'b'>, stop_without_context<'b'>),
    step::cannot_fail("c", start<'c'>, nullptr),
    step::may_fail("d", start_may_fail<'d'>, stop<'d'>),
    step::cannot_fail("e", start<'e'>, stop<'e'>),
};

std::vector<std::string> run_start(const std::string& failing, int* result)
{
    trail t{{}, failing};
    g_trail = &t;
    *result = steps_start(k_steps, &t);
    g_trail = nullptr;
    return t.seen;
}

}

TEST(StepTable, StartRunsInOrderAndStopUndoesInReverse)
{
    int result = 0;
    EXPECT_EQ(run_start("", &result),
              (std::vector<std::string>{"start a", "start b", "start c", "start d", "start e"}));
    EXPECT_EQ(result, 1);

    trail t;
    g_trail = &t;
    steps_stop(k_steps, &t);
    g_trail = nullptr;
    EXPECT_EQ(t.seen, (std::vector<std::string>{"stop e", "stop d", "stop b", "stop a"}));
}

TEST(StepTable, FailedStartUndoesTheStepsDoneLastFirst)
{
    struct failure {
        std::string failing;
        std::vector<std::string> seen;
    };
    const failure cases[] = {
        {"a", {"start a"}},
        {"d", {"start a", "start b", "start c", "start d", "stop b", "stop a"}},
    };
    for (const failure& c : cases) {
        int result = 1;
        EXPECT_EQ(run_start(c.failing, &result), c.seen) << c.failing;
        EXPECT_EQ(result, 0) << c.failing;
    }
}
