/* Keys and recorded gamepad states to game actions, without a window or a
 * device: presses, repeats of held directions timed by a fake clock, the
 * stick's dead zone, the d-pad and the A and B buttons. */
#include <gmock/gmock.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "actions.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

enum : uint32_t { KEY_SPACE = 32, KEY_W = 87, KEY_ESCAPE = 256, KEY_ENTER = 257, KEY_TAB = 258, KEY_DOWN = 264, KEY_UP = 265 };
enum : uint8_t { PAD_A = 0, PAD_B = 1, PAD_X = 2, PAD_DPAD_UP = 11, PAD_DPAD_RIGHT = 12, PAD_DPAD_DOWN = 13, PAD_DPAD_LEFT = 14 };

/* The actions a sink saw, by name, with the clock time they came at. */
struct fired {
    std::string action;
    double at;
    bool operator==(const fired&) const = default;
};

void PrintTo(const fired& f, std::ostream* out) { *out << f.action << "@" << f.at; }

struct recorder {
    double now = 0.0;
    std::vector<fired> seen;
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const fired& f : seen) {
            out.push_back(f.action);
        }
        return out;
    }
};

void record(void* context, input_action a)
{
    recorder* r = static_cast<recorder*>(context);
    r->seen.push_back({action_name(a), r->now});
}

/* One step of a keyboard script: press or release a key at a time, or run
 * the frame at a time. */
struct key_step {
    char kind; /* 'p' press, 'r' release, 'f' frame */
    double at;
    uint32_t key;
};

key_step press(double at, uint32_t key) { return {'p', at, key}; }
key_step release(double at, uint32_t key) { return {'r', at, key}; }
key_step frame(double at) { return {'f', at, 0}; }

/* Frames every 1/60 s from first to last, as a running game gives them. */
std::vector<key_step> frames(double first, double last)
{
    std::vector<key_step> out;
    for (int i = 0; first + i / 60.0 <= last + 1e-9; ++i) {
        out.push_back(frame(first + i / 60.0));
    }
    return out;
}

std::vector<key_step> join(std::initializer_list<std::vector<key_step>> parts)
{
    std::vector<key_step> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct key_case {
    const char* label;
    std::vector<key_step> script;
    std::vector<fired> expected;
};

void PrintTo(const key_case& c, std::ostream* out) { *out << c.label; }

class KeyScripts : public testing::TestWithParam<key_case> {};

/* Default timing: first repeat 0.4 s after the press, then every 0.1 s. */
TEST_P(KeyScripts, FireTheirActionsAtTheClocksTimes)
{
    const input_bindings b = bindings_defaults();
    key_mapper keys{};
    recorder r;
    for (const key_step& s : GetParam().script) {
        r.now = s.at;
        switch (s.kind) {
        case 'p':
            keys_press(keys, b, s.key, s.at, record, &r);
            break;
        case 'r':
            keys_release(keys, s.key);
            break;
        default:
            keys_tick(keys, b, s.at, record, &r);
            break;
        }
    }
    ASSERT_EQ(r.seen.size(), GetParam().expected.size()) << testing::PrintToString(r.seen);
    for (size_t i = 0; i < r.seen.size(); ++i) {
        EXPECT_EQ(r.seen[i].action, GetParam().expected[i].action) << i;
        EXPECT_NEAR(r.seen[i].at, GetParam().expected[i].at, 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyScripts,
    testing::Values(
        key_case{"TapFiresOnce", {press(1.0, KEY_UP), frame(1.1), release(1.2, KEY_UP), frame(2.0)}, {{"up", 1.0}}},
        key_case{"EachBoundKey",
                 {press(0, KEY_W), press(0, KEY_DOWN), press(0, KEY_ENTER), press(0, KEY_SPACE), press(0, KEY_ESCAPE),
                  press(0, KEY_TAB)},
                 {{"up", 0}, {"down", 0}, {"action", 0}, {"action", 0}, {"cancel", 0}}},
        key_case{"HeldDirectionRepeatsAfterTheDelayThenAtTheInterval",
                 join({{press(1.0, KEY_DOWN)}, frames(1.005, 1.655), {release(1.66, KEY_DOWN)}, frames(1.7, 2.5)}),
                 {{"down", 1.0}, {"down", 1.405}, {"down", 1.505}, {"down", 1.605}}},
        /* Frames fall between the due times: a repeat comes with the first frame at or after its
         * time, and the times keep the press's rhythm (0.4, 0.5, 0.6), not the late frame's. */
        key_case{"SlowFramesRepeatOnTheFirstFrameDue",
                 {press(0.0, KEY_UP), frame(0.25), frame(0.45), frame(0.52), frame(0.55), frame(0.58), frame(0.63)},
                 {{"up", 0.0}, {"up", 0.45}, {"up", 0.52}, {"up", 0.63}}},
        /* A stall of two seconds gives one repeat, not twenty. */
        key_case{"AStallGivesOneRepeatNotABurst",
                 {press(0.0, KEY_UP), frame(0.41), frame(2.41), frame(2.45), frame(2.52)},
                 {{"up", 0.0}, {"up", 0.41}, {"up", 2.41}, {"up", 2.52}}},
        key_case{"ActionAndCancelNeverRepeat",
                 join({{press(0.0, KEY_ENTER)}, frames(0.0, 1.0), {press(1.0, KEY_ESCAPE)}, frames(1.0, 2.0)}),
                 {{"action", 0.0}, {"cancel", 1.0}}},
        key_case{"TheLastDirectionPressedRepeats",
                 {press(0.0, KEY_UP), frame(0.2), press(0.3, KEY_DOWN), frame(0.5), frame(0.71), frame(0.81)},
                 {{"up", 0.0}, {"down", 0.3}, {"down", 0.71}, {"down", 0.81}}},
        /* Releasing a key that is not the repeating one leaves the repeat. */
        key_case{"ReleasingTheOtherKeyKeepsTheRepeat",
                 {press(0.0, KEY_UP), press(0.1, KEY_DOWN), release(0.2, KEY_UP), frame(0.51)},
                 {{"up", 0.0}, {"down", 0.1}, {"down", 0.51}}},
        key_case{"ReleasingTheRepeatingKeyEndsIt",
                 {press(0.0, KEY_UP), press(0.1, KEY_DOWN), release(0.2, KEY_DOWN), frame(0.5), frame(1.0)},
                 {{"up", 0.0}, {"down", 0.1}}},
        key_case{"ActionWhileADirectionIsHeldEndsTheRepeat",
                 {press(0.0, KEY_UP), frame(0.41), press(0.45, KEY_ENTER), frame(0.5), frame(1.0)},
                 {{"up", 0.0}, {"up", 0.41}, {"action", 0.45}}},
        key_case{"UnboundKeysChangeNothing",
                 {press(0.0, KEY_UP), press(0.1, KEY_TAB), release(0.2, KEY_TAB), frame(0.41)},
                 {{"up", 0.0}, {"up", 0.41}}}),
    [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.label); });

TEST(KeyRepeat, TheSettingsChooseDelayAndInterval)
{
    input_bindings b = bindings_defaults();
    b.repeat_delay = 1.0;
    b.repeat_interval = 0.25;
    key_mapper keys{};
    recorder r;
    keys_press(keys, b, KEY_UP, 0.0, record, &r);
    for (int i = 1; i <= 120; ++i) { /* two seconds at 60 frames a second */
        r.now = i / 60.0;
        keys_tick(keys, b, r.now, record, &r);
    }
    std::vector<double> times;
    for (const fired& f : r.seen) {
        times.push_back(f.at);
    }
    ASSERT_EQ(times.size(), 6u) << testing::PrintToString(times);
    const double expected[] = {0.0, 1.0, 1.25, 1.5, 1.75, 2.0};
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], expected[i], 1.0 / 60.0 + 1e-9) << i;
        EXPECT_GE(times[i] + 1e-9, expected[i]) << "never early: " << i;
    }
}

/* A pad sample: buttons held and the left and right sticks. */
pad_sample pad(std::initializer_list<uint8_t> buttons, float lx = 0, float ly = 0, float rx = 0, float ry = 0)
{
    pad_sample s{};
    for (uint8_t button : buttons) {
        s.buttons[button] = 1;
    }
    s.axes[0] = lx;
    s.axes[1] = ly;
    s.axes[2] = rx;
    s.axes[3] = ry;
    return s;
}

/* The names of the actions a sample holds. */
std::vector<std::string> held(const pad_sample& s, const input_bindings& b)
{
    const uint8_t mask = pad_held_actions(s, b);
    std::vector<std::string> out;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        if ((mask & (1u << a)) != 0) {
            out.push_back(action_name(static_cast<input_action>(a)));
        }
    }
    return out;
}

struct held_case {
    const char* label;
    pad_sample sample;
    std::vector<std::string> actions;
};

void PrintTo(const held_case& c, std::ostream* out) { *out << c.label; }

class PadHeld : public testing::TestWithParam<held_case> {};

/* Default dead zone 0.5, the left stick: y down is positive. */
TEST_P(PadHeld, MapsButtonsDpadAndStick)
{
    EXPECT_THAT(held(GetParam().sample, bindings_defaults()), ElementsAreArray(GetParam().actions));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PadHeld,
    testing::Values(held_case{"Nothing", pad({}), {}}, held_case{"A", pad({PAD_A}), {"action"}},
                    held_case{"B", pad({PAD_B}), {"cancel"}}, held_case{"XIsUnbound", pad({PAD_X}), {}},
                    held_case{"DpadUp", pad({PAD_DPAD_UP}), {"up"}},
                    held_case{"DpadDown", pad({PAD_DPAD_DOWN}), {"down"}},
                    held_case{"DpadLeft", pad({PAD_DPAD_LEFT}), {"left"}},
                    held_case{"DpadRight", pad({PAD_DPAD_RIGHT}), {"right"}},
                    held_case{"DpadDiagonalHoldsBoth", pad({PAD_DPAD_UP, PAD_DPAD_RIGHT}), {"up", "right"}},
                    held_case{"StickUp", pad({}, 0.0f, -0.9f), {"up"}},
                    held_case{"StickDown", pad({}, 0.1f, 0.8f), {"down"}},
                    held_case{"StickLeft", pad({}, -0.7f, 0.2f), {"left"}},
                    held_case{"StickRight", pad({}, 1.0f, 0.0f), {"right"}},
                    held_case{"InsideTheDeadZone", pad({}, 0.3f, -0.3f), {}},
                    held_case{"OnTheDeadZone", pad({}, 0.5f, 0.0f), {}},
                    held_case{"JustPastTheDeadZone", pad({}, 0.0f, 0.51f), {"down"}},
                    /* Each axis inside, the lean past it: the larger axis decides. */
                    held_case{"DiagonalLeanTakesTheLargerAxis", pad({}, 0.45f, -0.4f), {"right"}},
                    held_case{"ExactDiagonalTakesTheVertical", pad({}, 0.6f, 0.6f), {"down"}},
                    held_case{"RightStickIsNotUsed", pad({}, 0.0f, 0.0f, 1.0f, 1.0f), {}},
                    held_case{"NanAxisIsCentred", pad({}, NAN, 0.0f), {}},
                    held_case{"StickAndButtonsTogether", pad({PAD_A, PAD_DPAD_LEFT}, 0.0f, -1.0f),
                              {"up", "left", "action"}}),
    [](const testing::TestParamInfo<held_case>& info) { return std::string(info.param.label); });

TEST(PadHeldSettings, StickChoiceAndDeadZoneComeFromTheBindings)
{
    input_bindings b = bindings_defaults();
    b.stick = STICK_RIGHT;
    EXPECT_THAT(held(pad({}, 1.0f, 0.0f, 0.0f, -1.0f), b), ElementsAre("up"));
    b.stick = STICK_NONE;
    EXPECT_THAT(held(pad({}, 1.0f, 1.0f, 1.0f, 1.0f), b), IsEmpty());
    b.stick = STICK_LEFT;
    b.dead_zone = 0.2;
    EXPECT_THAT(held(pad({}, 0.3f, 0.0f), b), ElementsAre("right"));
    b.pad_buttons.count[ACTION_ACTION] = 0; /* A unbound */
    EXPECT_THAT(held(pad({PAD_A}), b), IsEmpty());
}

/* A recorded pad: one sample (or none: disconnected) per frame time. */
struct pad_frame {
    double at;
    bool connected;
    pad_sample sample;
};

pad_frame at(double t, pad_sample s) { return {t, true, s}; }
pad_frame gone(double t) { return {t, false, {}}; }

std::vector<fired> play(const std::vector<pad_frame>& frames, const input_bindings& b = bindings_defaults())
{
    pad_tracker tracker{};
    recorder r;
    for (const pad_frame& f : frames) {
        r.now = f.at;
        pad_update(tracker, f.connected ? &f.sample : nullptr, b, f.at, record, &r);
    }
    return r.seen;
}

TEST(PadRecorded, APressFiresOnceAndTheFirstSampleOnlyRecords)
{
    /* Held when the pad appears: nothing until let go and pressed again. */
    EXPECT_THAT(play({at(0, pad({PAD_A})), at(0.1, pad({PAD_A})), at(0.2, pad({})), at(0.3, pad({PAD_A})),
                      at(0.4, pad({PAD_A, PAD_B})), at(1.5, pad({PAD_A, PAD_B}))}),
                ElementsAre(fired{"action", 0.3}, fired{"cancel", 0.4}));
}

TEST(PadRecorded, AHeldStickRepeatsByTheClockAndStopsInTheDeadZone)
{
    std::vector<pad_frame> frames = {at(0.0, pad({}))};
    for (int i = 1; i <= 36; ++i) { /* up to 0.65 s at 60 frames a second */
        frames.push_back(at(0.05 + i / 60.0, pad({}, 0.0f, -0.9f)));
    }
    frames.push_back(at(0.7, pad({}, 0.0f, -0.2f))); /* back in the dead zone */
    frames.push_back(at(1.5, pad({}, 0.0f, -0.2f)));
    const std::vector<fired> seen = play(frames);
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    const double start = 0.05 + 1 / 60.0;
    EXPECT_EQ(seen[0].action, "up");
    EXPECT_NEAR(seen[0].at, start, 1e-9);
    EXPECT_EQ(seen[1].action, "up");
    EXPECT_GE(seen[1].at + 1e-9, start + 0.4);
    EXPECT_LE(seen[1].at, start + 0.4 + 1 / 60.0 + 1e-9);
    EXPECT_GE(seen[2].at + 1e-9, start + 0.5);
    EXPECT_LE(seen[2].at, start + 0.5 + 1 / 60.0 + 1e-9);
}

TEST(PadRecorded, DpadAndStickTogetherAreOneHeldDirection)
{
    /* The d-pad takes over from the stick: up stays held, no second press. */
    EXPECT_THAT(play({at(0, pad({})), at(0.1, pad({}, 0.0f, -1.0f)), at(0.2, pad({PAD_DPAD_UP}, 0.0f, -1.0f)),
                      at(0.3, pad({PAD_DPAD_UP})), at(0.45, pad({PAD_DPAD_UP})), at(0.51, pad({PAD_DPAD_UP}))}),
                ElementsAre(fired{"up", 0.1}, fired{"up", 0.51}));
}

TEST(PadRecorded, TheDirectionEnteredLastRepeats)
{
    EXPECT_THAT(play({at(0, pad({})), at(0.1, pad({PAD_DPAD_UP})), at(0.3, pad({PAD_DPAD_UP, PAD_DPAD_RIGHT})),
                      at(0.6, pad({PAD_DPAD_UP, PAD_DPAD_RIGHT})), at(0.71, pad({PAD_DPAD_UP, PAD_DPAD_RIGHT})),
                      at(0.75, pad({PAD_DPAD_UP})), at(1.5, pad({PAD_DPAD_UP}))}),
                ElementsAre(fired{"up", 0.1}, fired{"right", 0.3}, fired{"right", 0.71}));
}

TEST(PadRecorded, ADisconnectForgetsThePad)
{
    /* Unplugged while holding down: no repeats; plugged in again holding it: a first sample, nothing. */
    EXPECT_THAT(play({at(0, pad({})), at(0.1, pad({PAD_DPAD_DOWN})), gone(0.2), gone(0.6), at(0.7, pad({PAD_DPAD_DOWN})),
                      at(1.5, pad({PAD_DPAD_DOWN})), at(1.6, pad({})), at(1.7, pad({PAD_B}))}),
                ElementsAre(fired{"down", 0.1}, fired{"cancel", 1.7}));
}

/* Pads recorded per slot, played through actions_frame's poll. */
std::map<int, pad_sample> g_slots;

bool recorded_poll(int slot, pad_sample* out)
{
    const auto found = g_slots.find(slot);
    if (found == g_slots.end()) {
        return false;
    }
    *out = found->second;
    return true;
}

TEST(ActionsFrame, PollsEverySlotAfterTheKeyboardsRepeat)
{
    const input_bindings b = bindings_defaults();
    key_mapper keys{};
    pad_tracker pads[16] = {};
    recorder r;
    g_slots = {{0, pad({})}, {3, pad({})}};
    actions_frame(keys, pads, 16, b, 0.0, recorded_poll, record, &r);
    keys_press(keys, b, KEY_UP, 0.0, record, &r);
    g_slots = {{0, pad({PAD_A})}, {3, pad({PAD_DPAD_LEFT})}, {7, pad({PAD_B})}};
    r.now = 0.5;
    actions_frame(keys, pads, 16, b, 0.5, recorded_poll, record, &r);
    /* The key's repeat, then slot 0's A, then slot 3's left; slot 7 is new: recorded only. */
    EXPECT_THAT(r.names(), ElementsAre("up", "up", "action", "left"));
    EXPECT_TRUE(pads[7].seen);
    EXPECT_FALSE(pads[5].seen);
    g_slots.clear();
}

}
