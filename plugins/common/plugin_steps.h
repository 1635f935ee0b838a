/* A plugin's start and stop as one table of steps: plugin_start runs them in
 * order, a failed start and plugin_stop undo the ones done in reverse, so
 * the order is written once. A row says whether its step can fail. */
#ifndef PLUGIN_COMMON_PLUGIN_STEPS_H
#define PLUGIN_COMMON_PLUGIN_STEPS_H

#include <stddef.h>

#include <concepts>
#include <span>
#include <type_traits>

/* A step's function that cannot fail: of the context, or of nothing (most
 * module-wide set-ups and tear-downs need no context). Null: nothing. */
template <typename Context> class step_action {
public:
    constexpr step_action(std::nullptr_t = nullptr) {}
    template <typename F>
        requires std::convertible_to<F, void (*)(Context*)>
    constexpr step_action(F f) : m_with_context(f)
    {
    }
    template <typename F>
        requires(std::convertible_to<F, void (*)()> && !std::convertible_to<F, void (*)(Context*)>)
    constexpr step_action(F f) : m_without_context(f)
    {
    }

    void operator()(Context* context) const
    {
        if (m_with_context != nullptr) {
            m_with_context(context);
        } else if (m_without_context != nullptr) {
            m_without_context();
        }
    }

private:
    void (*m_with_context)(Context*) = nullptr;
    void (*m_without_context)() = nullptr;
};

template <typename Context> struct plugin_step {
    const char* name;          /* what the step brings up, for the reader of the table */
    int (*start)(Context*);    /* a step that can fail: 0 ends the start; else null */
    step_action<Context> run;  /* a step that cannot fail; else null */
    step_action<Context> stop; /* undoes the step; null: nothing to undo */

    /* A step whose start returns 1 or 0. On 0 it must leave nothing behind:
     * its own stop is not called. */
    static constexpr plugin_step may_fail(const char* name, int (*start)(Context*), step_action<Context> stop)
    {
        return {name, start, nullptr, stop};
    }
    static constexpr plugin_step cannot_fail(const char* name, step_action<Context> run, step_action<Context> stop)
    {
        return {name, nullptr, run, stop};
    }
};

/* Stops the given steps, last first. */
template <typename Context>
void steps_unwind(std::type_identity_t<std::span<const plugin_step<Context>>> steps, Context* context)
{
    for (size_t i = steps.size(); i > 0; --i) {
        steps[i - 1].stop(context);
    }
}

/* Runs the steps in order: 1 when all ran; 0 at the first that failed,
 * after the ones before it were stopped, last first. */
template <typename Context>
int steps_start(std::type_identity_t<std::span<const plugin_step<Context>>> steps, Context* context)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const plugin_step<Context>& step = steps[i];
        if (step.start != nullptr) {
            if (step.start(context) == 0) {
                steps_unwind<Context>(steps.first(i), context);
                return 0;
            }
        } else {
            step.run(context);
        }
    }
    return 1;
}

/* Stops every step, last first: the stop of a started table. */
template <typename Context>
void steps_stop(std::type_identity_t<std::span<const plugin_step<Context>>> steps, Context* context)
{
    steps_unwind<Context>(steps, context);
}

#endif
