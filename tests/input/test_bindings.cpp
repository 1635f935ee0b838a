/* The input plugin's bindings without a game: key and pad button names, the
 * defaults, and the "input" section of a settings file, hostile values
 * included (each warned about by name and left at its default). */
#include <gmock/gmock.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bindings.h"
#include "tarrow/yaml.h"

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;
using testing::IsEmpty;

namespace {

/* GLFW's codes, spelled out so the tables do not lean on the header the
 * code under test uses. */
enum : int32_t {
    // GLFW gives a printable key the ASCII code of its uppercase character, so Space is 32 and A
    // is 65. That is why later tests can write a plain 'I', 'K' or 'Q' where a key code is
    // expected.
    KEY_SPACE = 32,
    KEY_A = 65,
    KEY_D = 68,
    KEY_S = 83,
    KEY_W = 87,
    KEY_ESCAPE = 256,
    KEY_ENTER = 257,
    KEY_TAB = 258,
    KEY_BACKSPACE = 259,
    KEY_RIGHT = 262,
    KEY_LEFT = 263,
    KEY_DOWN = 264,
    KEY_UP = 265,
    KEY_PAGE_UP = 266,
    KEY_F1 = 290,
    KEY_F12 = 301,
    // The function keys run on without a gap from F1, so F25 is 290 + 24 = 314. It is the last one
    // GLFW has, which makes F26 the first name past the end in the table below.
    KEY_F25 = 314,
    KEY_KP_0 = 320,
    KEY_KP_9 = 329,
    KEY_KP_ENTER = 335,
    KEY_LEFT_SHIFT = 340,
    // Pad buttons are a number space of their own, counted from 0. As 0 is a real button here, a
    // failed lookup has to be told by -1 and cannot be told by 0.
    PAD_A = 0,
    PAD_B = 1,
    PAD_X = 2,
    PAD_Y = 3,
    PAD_START = 7,
    PAD_DPAD_UP = 11,
    PAD_DPAD_RIGHT = 12,
    PAD_DPAD_DOWN = 13,
    PAD_DPAD_LEFT = 14,
};

// One row of a name table, used for keys and for pad buttons. A code of -1 marks a name that the
// lookup must refuse.
struct name_case {
    const char* name;
    int32_t code;
};

TEST(KeyNames, NamesGiveGlfwCodesWhateverTheCase)
{
    // The rows also pin down that separators do not count: "Page_Up" and "page up" both give 266,
    // "KP_Enter" equals "kpenter", and "Up " with its trailing space is still Up. A name made of a
    // separator alone, "_", is refused like the empty one. "F123", "KP_10" and "ww" make sure that
    // a valid beginning is not enough, and the long run of a's that an overlong name is refused
    // and not cut down to a key.
    const name_case cases[] = {
        {"Up", KEY_UP},         {"UP", KEY_UP},           {"down", KEY_DOWN},       {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},   {"w", KEY_W},             {"W", KEY_W},             {"a", KEY_A},
        {"7", 55},              {"Space", KEY_SPACE},     {"Enter", KEY_ENTER},     {"Return", KEY_ENTER},
        {"KP_Enter", KEY_KP_ENTER}, {"kpenter", KEY_KP_ENTER}, {"Escape", KEY_ESCAPE}, {"Esc", KEY_ESCAPE},
        {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB},   {"Page_Up", KEY_PAGE_UP}, {"page up", KEY_PAGE_UP},
        {"F1", KEY_F1},         {"f12", KEY_F12},         {"F25", KEY_F25},         {"KP_0", KEY_KP_0},
        {"KP_9", KEY_KP_9},     {"Left_Shift", KEY_LEFT_SHIFT},
        /* Not names: */
        {"", -1},               {"_", -1},                {"F0", -1},               {"F26", -1},
        {"F123", -1},           {"KP_10", -1},            {"Jump", -1},             {"ww", -1},
        {"Up ", KEY_UP},        {"é", -1},                {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", -1},
    };
    // The name is printed in quotes so that a failure on the empty name or on the one with a
    // trailing space can be recognised.
    for (const name_case& c : cases) {
        EXPECT_EQ(key_code_of_name(c.name), c.code) << "\"" << c.name << "\"";
    }
    EXPECT_EQ(key_code_of_name(nullptr), -1);
}

TEST(PadButtonNames, NamesGiveGlfwGamepadButtons)
{
    // A hyphen separates as well as an underscore does, and "cross" and "circle" are second names
    // for A and B. "Up" has to fail here although it is a key name: the pad's directions are found
    // only with their "dpad" part, so the two name sets stay apart.
    const name_case cases[] = {
        {"A", PAD_A},         {"cross", PAD_A},         {"B", PAD_B},           {"circle", PAD_B},
        {"x", PAD_X},         {"Y", PAD_Y},             {"Start", PAD_START},   {"DPAD_UP", PAD_DPAD_UP},
        {"dpad_right", PAD_DPAD_RIGHT}, {"DPad-Down", PAD_DPAD_DOWN}, {"dpad_left", PAD_DPAD_LEFT},
        {"Left_Bumper", 4},   {"right_thumb", 10},      {"Z", -1},              {"Up", -1},
        {"", -1},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(pad_button_of_name(c.name), c.code) << "\"" << c.name << "\"";
    }
}

/* The codes bound to an action, in order. */
std::vector<int> codes(const action_codes& c, input_action a)
{
    // Reads only the first count[a] entries, so whatever lies in the slots behind them never
    // reaches a comparison. A count of 0 gives an empty vector, which the tests use to see that an
    // action lost its last button.
    return std::vector<int>(c.code[a], c.code[a] + c.count[a]);
}

/* Field by field: the records have padding. */
bool same(const input_bindings& a, const input_bindings& b)
{
    for (int i = 0; i < ACTION_COUNT; ++i) {
        const input_action action = static_cast<input_action>(i);
        // Vectors compare by length and then element by element, so the same keys in another order
        // count as different bindings.
        if (codes(a.keys, action) != codes(b.keys, action) ||
            codes(a.pad_buttons, action) != codes(b.pad_buttons, action)) {
            return false;
        }
    }
    // Exact equality of the doubles is intended: the tests ask whether a value was left untouched,
    // not whether it came out close.
    return a.stick == b.stick && a.dead_zone == b.dead_zone && a.repeat_delay == b.repeat_delay &&
           a.repeat_interval == b.repeat_interval;
}

TEST(Bindings, DefaultsAreArrowsWasdEnterSpaceEscapeAndThePad)
{
    const input_bindings b = bindings_defaults();
    // ElementsAre checks the order too, so this and the following lines fix which key comes first
    // for each action as well as which keys are bound.
    EXPECT_THAT(codes(b.keys, ACTION_UP), ElementsAre(KEY_UP, KEY_W));
    EXPECT_THAT(codes(b.keys, ACTION_DOWN), ElementsAre(KEY_DOWN, KEY_S));
    EXPECT_THAT(codes(b.keys, ACTION_LEFT), ElementsAre(KEY_LEFT, KEY_A));
    EXPECT_THAT(codes(b.keys, ACTION_RIGHT), ElementsAre(KEY_RIGHT, KEY_D));
    EXPECT_THAT(codes(b.keys, ACTION_ACTION), ElementsAre(KEY_ENTER, KEY_KP_ENTER, KEY_SPACE));
    EXPECT_THAT(codes(b.keys, ACTION_CANCEL), ElementsAre(KEY_ESCAPE, KEY_BACKSPACE));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_UP), ElementsAre(PAD_DPAD_UP));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_DOWN), ElementsAre(PAD_DPAD_DOWN));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_LEFT), ElementsAre(PAD_DPAD_LEFT));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_RIGHT), ElementsAre(PAD_DPAD_RIGHT));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_ACTION), ElementsAre(PAD_A));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_CANCEL), ElementsAre(PAD_B));
    EXPECT_EQ(b.stick, STICK_LEFT);
    EXPECT_DOUBLE_EQ(b.dead_zone, 0.5);
    EXPECT_DOUBLE_EQ(b.repeat_delay, 0.4);
    EXPECT_DOUBLE_EQ(b.repeat_interval, 0.1);
}

TEST(Bindings, KeyActionTable)
{
    const input_bindings b = bindings_defaults();
    // The last rows guard the lookup's edges. Key 0 would match an unused slot holding zero if the
    // search ran past the count. KEY_UP + 65536 is 65801, whose low 16 bits are 265 again, so it
    // would pass for Up if the key were narrowed to 16 bits. 0xFFFFFFFF is -1 when read as a
    // signed 32-bit number, the value GLFW uses for an unknown key.
    const struct {
        uint32_t key;
        input_action action;
    } cases[] = {
        {KEY_UP, ACTION_UP},         {KEY_W, ACTION_UP},         {KEY_DOWN, ACTION_DOWN},
        {KEY_S, ACTION_DOWN},        {KEY_LEFT, ACTION_LEFT},    {KEY_A, ACTION_LEFT},
        {KEY_RIGHT, ACTION_RIGHT},   {KEY_D, ACTION_RIGHT},      {KEY_ENTER, ACTION_ACTION},
        {KEY_KP_ENTER, ACTION_ACTION}, {KEY_SPACE, ACTION_ACTION}, {KEY_ESCAPE, ACTION_CANCEL},
        {KEY_BACKSPACE, ACTION_CANCEL}, {KEY_TAB, ACTION_NONE},  {66, ACTION_NONE},
        {0, ACTION_NONE},            {KEY_UP + 65536u, ACTION_NONE}, {0xFFFFFFFFu, ACTION_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings_key_action(b, c.key), c.action) << c.key;
    }
}

/* The bindings of a settings text and the warnings they gave. */
struct parsed {
    input_bindings bindings;
    std::vector<std::string> warnings;
};

void keep_warning(void* context, const char* message)
{
    // The context is the vector whose address parse() hands over together with this callback.
    // push_back builds a std::string from the message, so the text stays valid whatever happens to
    // the buffer it was passed in.
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// Runs a settings text through the YAML loader and then through bindings_from_settings, collecting
// the warnings on the way. The YAML library must be initialised first, so only tests on the
// BindingsFromSettings fixture may call it.
parsed parse(const std::string& settings)
{
    parsed out{};
    // fmemopen reads from the string's own memory, so the string has to outlive the stream. The
    // const_cast is needed because the function takes a plain void*; mode "r" does not write
    // through it. The size leaves out the terminating null byte, which is not part of the text.
    FILE* stream = fmemopen(const_cast<char*>(settings.data()), settings.size(), "r");
    EXPECT_NE(stream, nullptr);
    ptree* doc = yaml_load_from_stream(stream);
    fclose(stream);
    EXPECT_NE(doc, nullptr) << settings;
    // The section's node belongs to the document, so the bindings have to be built before
    // yaml_destroy below.
    out.bindings = bindings_from_settings(yaml_get_node(doc, "input"), keep_warning, &out.warnings);
    yaml_destroy(doc);
    return out;
}

// Brackets each test with yaml_init and yaml_deinit, which parse() relies on. The tests further up
// need no YAML and do without this fixture.
class BindingsFromSettings : public testing::Test {
protected:
    void SetUp() override { yaml_init(); }
    void TearDown() override { yaml_deinit(); }
};

TEST_F(BindingsFromSettings, NoSectionGivesTheDefaultsSilently)
{
    const parsed p = parse("plugins: [input_module]\n");
    EXPECT_THAT(p.warnings, IsEmpty());
    EXPECT_TRUE(same(p.bindings, bindings_defaults()));
    // The same must hold without any document: a null node is a missing section, and the callback
    // may be null too.
    EXPECT_TRUE(same(bindings_from_settings(nullptr, nullptr, nullptr), bindings_defaults()));
}

TEST_F(BindingsFromSettings, ASectionSetsKeysPadButtonsStickAndTimes)
{
    // The literals join into one YAML text. It mixes lists with single values and upper with lower
    // case, and writes .05 without a leading digit, all of which have to be accepted without a
    // warning.
    const parsed p = parse("input:\n"
                           "  up: [I, Up]\n"
                           "  down: K\n"
                           "  action: [F, f, Enter]\n" /* F twice: once */
                           "  pad_action: [X, A]\n"
                           "  pad_cancel: circle\n"
                           "  stick: right\n"
                           "  dead_zone: 0.25\n"
                           "  repeat_delay: 0.3\n"
                           "  repeat_interval: .05\n");
    EXPECT_THAT(p.warnings, IsEmpty());
    const input_bindings& b = p.bindings;
    // A list replaces the action's defaults and does not add to them: W is gone from up, while Up
    // stays only because the list names it.
    EXPECT_THAT(codes(b.keys, ACTION_UP), ElementsAre('I', KEY_UP));
    EXPECT_THAT(codes(b.keys, ACTION_DOWN), ElementsAre('K'));
    EXPECT_THAT(codes(b.keys, ACTION_LEFT), ElementsAre(KEY_LEFT, KEY_A)); /* not in the section: default */
    // "F" and "f" both give code 70, so three names leave two codes, and the repeat within one
    // action is dropped silently.
    EXPECT_THAT(codes(b.keys, ACTION_ACTION), ElementsAre('F', KEY_ENTER));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_ACTION), ElementsAre(PAD_X, PAD_A));
    EXPECT_THAT(codes(b.pad_buttons, ACTION_CANCEL), ElementsAre(PAD_B));
    EXPECT_EQ(b.stick, STICK_RIGHT);
    EXPECT_DOUBLE_EQ(b.dead_zone, 0.25);
    EXPECT_DOUBLE_EQ(b.repeat_delay, 0.3);
    EXPECT_DOUBLE_EQ(b.repeat_interval, 0.05);
    EXPECT_EQ(bindings_key_action(b, 'I'), ACTION_UP);
    EXPECT_EQ(bindings_key_action(b, KEY_S), ACTION_NONE) << "down was rebound to K alone";
}

TEST_F(BindingsFromSettings, AKeyTheSectionBindsLeavesTheDefaultThatHadIt)
{
    // Space is a default key of action and A its default pad button; here the section gives both
    // to other actions. What the section says outranks a default, and taking a key from a default
    // is no conflict, hence no warning.
    const parsed p = parse("input:\n  cancel: [Space, Escape]\n  pad_up: A\n");
    EXPECT_THAT(p.warnings, IsEmpty());
    EXPECT_THAT(codes(p.bindings.keys, ACTION_ACTION), ElementsAre(KEY_ENTER, KEY_KP_ENTER));
    EXPECT_EQ(bindings_key_action(p.bindings, KEY_SPACE), ACTION_CANCEL);
    // A was the only default button of action, so the action ends up with no pad button at all.
    // Nothing is put in its place.
    EXPECT_THAT(codes(p.bindings.pad_buttons, ACTION_ACTION), IsEmpty());
    EXPECT_THAT(codes(p.bindings.pad_buttons, ACTION_UP), ElementsAre(PAD_A));
}

TEST_F(BindingsFromSettings, AKeyBoundTwiceInTheSectionStaysWithTheFirstAction)
{
    // cancel is written first here, yet up keeps Q, so the order of the lines in the section does
    // not settle the conflict.
    const parsed p = parse("input:\n  cancel: [Q, Escape]\n  up: [Q, Up]\n");
    EXPECT_THAT(p.warnings,
                ElementsAre("Ignored \"Q\" in setting \"input.cancel\": it is bound in \"input.up\" already"));
    EXPECT_THAT(codes(p.bindings.keys, ACTION_UP), ElementsAre('Q', KEY_UP));
    // Only the contested key is dropped and the rest of the list still applies. An unknown name,
    // by contrast, makes the whole setting fall back to its default.
    EXPECT_THAT(codes(p.bindings.keys, ACTION_CANCEL), ElementsAre(KEY_ESCAPE));
}

struct hostile_case {
    // Doubles as the test's name through the generator at the end of the table, so it must be
    // unique and made of letters and digits only.
    const char* label;
    const char* settings; /* the "input" section's lines */
    // Every warning the settings must give, in any order; one that is missing or extra fails the
    // test.
    std::vector<std::string> warnings;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of dumping the struct.
void PrintTo(const hostile_case& c, std::ostream* out) { *out << c.label; }

// The fixture brings the YAML setup and is not itself parameterised, so WithParamInterface has to
// be mixed in to provide GetParam().
class HostileBindings : public BindingsFromSettings, public testing::WithParamInterface<hostile_case> {};

/* Every refused value is named in one warning and changes nothing: the
 * result is the defaults. */
TEST_P(HostileBindings, AreWarnedAboutAndKeepTheDefaults)
{
    // The case's text is put straight below the "input:" line, so each of its lines needs its own
    // indentation of at least one space to belong to the section.
    const parsed p = parse(std::string("input:\n") + GetParam().settings);
    // The order is left open because a case may break several settings at once, as SeveralAtOnce
    // does.
    EXPECT_THAT(p.warnings, UnorderedElementsAreArray(GetParam().warnings));
    EXPECT_TRUE(same(p.bindings, bindings_defaults()));
}

// A setting is taken whole or not at all: "[Up, Jump]" does not leave Up alone but restores Up and
// W. TooManyKeys lists nine keys against the limit of 8, and as A is a default of left, it also
// shows that a refused list takes no key from another action. Among the numbers, "0.2.5" must not
// pass as 0.2, and "nan" needs a row of its own because every ordered comparison with NaN is
// false, so a test for "below or above the range" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileBindings,
    testing::Values(
        hostile_case{"UnknownKeyName", "  up: [Up, Jump]\n", {"Ignored setting \"input.up\": \"Jump\" is not a key name"}},
        hostile_case{"UnknownSingleKey", "  cancel: Escapee\n",
                     {"Ignored setting \"input.cancel\": \"Escapee\" is not a key name"}},
        hostile_case{"PadNameAsKey", "  action: dpad_up\n",
                     {"Ignored setting \"input.action\": \"dpad_up\" is not a key name"}},
        hostile_case{"KeyNameAsPadButton", "  pad_action: Enter\n",
                     {"Ignored setting \"input.pad_action\": \"Enter\" is not a gamepad button name"}},
        hostile_case{"MappingInsteadOfList", "  up:\n    key: W\n",
                     {"Ignored setting \"input.up\": it is neither a key name nor a list of them"}},
        hostile_case{"MappingInTheList", "  down:\n    - S\n    - key: S\n",
                     {"Ignored setting \"input.down\": it is neither a key name nor a list of them"}},
        hostile_case{"EmptyValue", "  left: ''\n", {"Ignored setting \"input.left\": it is empty, not a key name"}},
        hostile_case{"EmptyList", "  left: []\n", {"Ignored setting \"input.left\": it is empty, not a key name"}},
        hostile_case{"EmptyPadList", "  pad_cancel: []\n",
                     {"Ignored setting \"input.pad_cancel\": it is empty, not a gamepad button name"}},
        hostile_case{"TooManyKeys", "  right: [A, B, C, D, E, F, G, H, I]\n",
                     {"Ignored setting \"input.right\": more than 8 key names"}},
        hostile_case{"ZeroInterval", "  repeat_interval: 0\n",
                     {"Ignored setting \"input.repeat_interval\": \"0\" is not a number of seconds from 0.02 to 5"}},
        hostile_case{"NegativeInterval", "  repeat_interval: -0.1\n",
                     {"Ignored setting \"input.repeat_interval\": \"-0.1\" is not a number of seconds from 0.02 to 5"}},
        hostile_case{"HugeRate", "  repeat_interval: 0.0001\n",
                     {"Ignored setting \"input.repeat_interval\": \"0.0001\" is not a number of seconds from 0.02 to 5"}},
        hostile_case{"ExponentInterval", "  repeat_interval: 1e-9\n",
                     {"Ignored setting \"input.repeat_interval\": \"1e-9\" is not a number of seconds from 0.02 to 5"}},
        hostile_case{"NanDelay", "  repeat_delay: nan\n",
                     {"Ignored setting \"input.repeat_delay\": \"nan\" is not a number of seconds from 0 to 5"}},
        hostile_case{"HugeDelay", "  repeat_delay: 99999999999999999999\n",
                     {"Ignored setting \"input.repeat_delay\": \"99999999999999999999\" is not a number of seconds "
                      "from 0 to 5"}},
        hostile_case{"ListAsDelay", "  repeat_delay: [1, 2]\n",
                     {"Ignored setting \"input.repeat_delay\": it is not a number of seconds from 0 to 5"}},
        hostile_case{"WordAsDelay", "  repeat_delay: soon\n",
                     {"Ignored setting \"input.repeat_delay\": \"soon\" is not a number of seconds from 0 to 5"}},
        hostile_case{"DeadZoneOne", "  dead_zone: 1\n",
                     {"Ignored setting \"input.dead_zone\": \"1\" is not a stick lean from 0.05 to 0.95"}},
        hostile_case{"DeadZoneTwoPoints", "  dead_zone: 0.2.5\n",
                     {"Ignored setting \"input.dead_zone\": \"0.2.5\" is not a stick lean from 0.05 to 0.95"}},
        hostile_case{"UnknownStick", "  stick: middle\n",
                     {"Ignored setting \"input.stick\": \"middle\" is not left, right or none"}},
        hostile_case{"UnknownSetting", "  jump: Space\n",
                     {"Ignored setting \"input.jump\": there is no such input setting"}},
        hostile_case{"SeveralAtOnce", "  up: Nope\n  repeat_interval: 0\n",
                     {"Ignored setting \"input.repeat_interval\": \"0\" is not a number of seconds from 0.02 to 5",
                      "Ignored setting \"input.up\": \"Nope\" is not a key name"}}),
    [](const testing::TestParamInfo<hostile_case>& info) { return std::string(info.param.label); });

TEST_F(BindingsFromSettings, ASectionThatIsNoMappingIsWarnedAbout)
{
    // A single word stands where a mapping is expected, so the one warning names the section
    // itself and no setting inside it.
    const parsed p = parse("input: yes\n");
    EXPECT_THAT(p.warnings, ElementsAre("Ignored setting \"input\": it is not a section of input settings"));
    EXPECT_TRUE(same(p.bindings, bindings_defaults()));
}

TEST_F(BindingsFromSettings, ALongHostileNameIsCutInItsWarning)
{
    // Far longer than the part of a value that a warning quotes, which is its first 64 characters.
    // The closing quote and the reason must still follow the cut, so the message stays complete.
    const std::string name(5000, 'x');
    const parsed p = parse("input:\n  up: " + name + "\n");
    // This has to be an ASSERT: it ends the test before warnings[0] is read from an empty vector.
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], "Ignored setting \"input.up\": \"" + name.substr(0, 64) + "\" is not a key name");
}

}
