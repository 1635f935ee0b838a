/* Keys and gamepad states to game actions, with the repeat of held
 * directions timed by the clock the caller reads. */
#include "actions.h"

#include <math.h>

// Turns key presses and polled pad states into calls of the caller's sink. Keys arrive as single
// press and release events, while pads are compared with their previous sample to find what is
// new. Both use the same kind of repeat timer, which a direction arms and another bound action
// stops. The per-frame call drives the repeats, so the mapper and the trackers must be kept from
// one frame to the next.
void repeat_start(repeat_timer& t, input_action a, int32_t source, double now, const input_bindings& b)
{
    t = {true, a, source, now + b.repeat_delay};
}

bool repeat_due(repeat_timer& t, double now, const input_bindings& b)
{
    if (!t.active || now < t.next) {
        return false;
    }
    // Counting from the due time keeps the rhythm: due at 1.4 and called at 1.42 with an interval
    // of 0.1, the next is 1.5. If the call comes at 2.0 instead, 1.5 has passed and the next
    // becomes 2.1.
    t.next += b.repeat_interval;
    if (t.next <= now) {
        t.next = now + b.repeat_interval;
    }
    return true;
}

void keys_press(key_mapper& k, const input_bindings& b, uint32_t key, double now, action_sink sink, void* context)
{
    const input_action a = bindings_key_action(b, key);
    if (a == ACTION_NONE) {
        return;
    }
    if (action_repeats(a)) {
        repeat_start(k.repeat, a, static_cast<int32_t>(key), now, b);
    } else {
        k.repeat.active = false;
    }
    sink(context, a);
}

void keys_release(key_mapper& k, uint32_t key)
{
    // With Up held and Right pressed after it, the timer belongs to Right: releasing Up changes
    // nothing, and releasing Right ends the repeat without going back to Up.
    if (k.repeat.active && k.repeat.source == static_cast<int32_t>(key)) {
        k.repeat.active = false;
    }
}

void keys_tick(key_mapper& k, const input_bindings& b, double now, action_sink sink, void* context)
{
    if (repeat_due(k.repeat, now, b)) {
        sink(context, k.repeat.action);
    }
}

namespace {

/* A stick axis, NaN read as centred. */
double axis(float value) { return isnan(value) ? 0.0 : static_cast<double>(value); }

uint8_t bit(int a) { return static_cast<uint8_t>(1u << a); }

}

uint8_t pad_held_actions(const pad_sample& s, const input_bindings& b)
{
    uint8_t held = 0;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        for (uint8_t i = 0; i < b.pad_buttons.count[a]; ++i) {
            const uint16_t button = b.pad_buttons.code[a][i];
            if (button < sizeof s.buttons && s.buttons[button] != 0) {
                held |= bit(a);
            }
        }
    }
    if (b.stick != STICK_NONE) {
        // The left stick reads axes 0 and 1, the right one 2 and 3; STICK_NONE would index 4 and
        // 5, hence the test above.
        const double x = axis(s.axes[b.stick * 2]);
        const double y = axis(s.axes[b.stick * 2 + 1]);
        // The length counts, not one axis: 0.4 on both gives about 0.57 and passes a dead zone of
        // 0.5. Equal axes go to up or down.
        if (sqrt(x * x + y * y) > b.dead_zone) {
            if (fabs(x) > fabs(y)) {
                held |= bit(x > 0 ? ACTION_RIGHT : ACTION_LEFT);
            } else {
                held |= bit(y > 0 ? ACTION_DOWN : ACTION_UP);
            }
        }
    }
    return held;
}

void pad_update(pad_tracker& t, const pad_sample* sample, const input_bindings& b, double now, action_sink sink,
                void* context)
{
    if (sample == nullptr) {
        t = {};
        return;
    }
    const uint8_t held = pad_held_actions(*sample, b);
    if (!t.seen) {
        t = {true, held, {}};
        return;
    }
    // Bits set now but not last time: up held before (1) and up with action now (17) leave 16,
    // action alone.
    const uint8_t pressed = static_cast<uint8_t>(held & ~t.held);
    t.held = held;
    if (t.repeat.active && (held & bit(t.repeat.action)) == 0) {
        t.repeat.active = false;
    }
    if (pressed == 0) {
        if (repeat_due(t.repeat, now, b)) {
            sink(context, t.repeat.action);
        }
        return;
    }
    for (int a = 0; a < ACTION_COUNT; ++a) {
        if ((pressed & bit(a)) == 0) {
            continue;
        }
        const input_action action = static_cast<input_action>(a);
        if (action_repeats(action)) {
            repeat_start(t.repeat, action, a, now, b);
        } else {
            // Actions run in ascending order, so a direction and a button pressed in the same
            // frame both fire, but the button leaves no repeat running.
            t.repeat.active = false;
        }
        sink(context, action);
    }
}

void actions_frame(key_mapper& k, pad_tracker* pads, int slots, const input_bindings& b, double now,
                   pad_poll_func poll, action_sink sink, void* context)
{
    keys_tick(k, b, now, sink, context);
    for (int slot = 0; slot < slots; ++slot) {
        pad_sample sample{};
        pad_update(pads[slot], poll(slot, &sample) ? &sample : nullptr, b, now, sink, context);
    }
}
