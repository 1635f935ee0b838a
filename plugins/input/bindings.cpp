/* Reading the "input" section of the settings into bindings: names of keys
 * and pad buttons, repeat times and the stick's dead zone, each refused
 * value warned about and left at its default. */
#include "bindings.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#define GLFW_INCLUDE_NONE /* only the key and gamepad constants, no GL header */
#include <GLFW/glfw3.h>

#include "tarrow/map.h"

namespace {

// Builds one table of key codes, pad buttons, stick and timing from the defaults and a settings
// section. Each entry of the section is matched by its key and handed to a reader, which either
// stores a complete value or warns and leaves the default. Names are folded to one spelling before
// they are looked up. Clashes between actions are settled after the whole section is read, because
// that step must know which lists came from the section and which are defaults. Later key lookups
// search the finished table.
struct named_code {
    const char* name; /* lower case, without '_', '-' or spaces */
    int16_t code;
};

/* Keys beyond letters, digits, F1..F25 and KP_0..KP_9, which are made up
 * from their names; the first name of a code is the one warnings use. */
const named_code k_key_names[] = {
    {"space", GLFW_KEY_SPACE},
    {"apostrophe", GLFW_KEY_APOSTROPHE},
    {"comma", GLFW_KEY_COMMA},
    {"minus", GLFW_KEY_MINUS},
    {"period", GLFW_KEY_PERIOD},
    {"slash", GLFW_KEY_SLASH},
    {"semicolon", GLFW_KEY_SEMICOLON},
    {"equal", GLFW_KEY_EQUAL},
    {"leftbracket", GLFW_KEY_LEFT_BRACKET},
    {"backslash", GLFW_KEY_BACKSLASH},
    {"rightbracket", GLFW_KEY_RIGHT_BRACKET},
    {"graveaccent", GLFW_KEY_GRAVE_ACCENT},
    {"escape", GLFW_KEY_ESCAPE},
    {"esc", GLFW_KEY_ESCAPE},
    {"enter", GLFW_KEY_ENTER},
    {"return", GLFW_KEY_ENTER},
    {"tab", GLFW_KEY_TAB},
    {"backspace", GLFW_KEY_BACKSPACE},
    {"insert", GLFW_KEY_INSERT},
    {"delete", GLFW_KEY_DELETE},
    {"right", GLFW_KEY_RIGHT},
    {"left", GLFW_KEY_LEFT},
    {"down", GLFW_KEY_DOWN},
    {"up", GLFW_KEY_UP},
    {"pageup", GLFW_KEY_PAGE_UP},
    {"pagedown", GLFW_KEY_PAGE_DOWN},
    {"home", GLFW_KEY_HOME},
    {"end", GLFW_KEY_END},
    {"capslock", GLFW_KEY_CAPS_LOCK},
    {"scrolllock", GLFW_KEY_SCROLL_LOCK},
    {"numlock", GLFW_KEY_NUM_LOCK},
    {"printscreen", GLFW_KEY_PRINT_SCREEN},
    {"pause", GLFW_KEY_PAUSE},
    {"kpdecimal", GLFW_KEY_KP_DECIMAL},
    {"kpdivide", GLFW_KEY_KP_DIVIDE},
    {"kpmultiply", GLFW_KEY_KP_MULTIPLY},
    {"kpsubtract", GLFW_KEY_KP_SUBTRACT},
    {"kpadd", GLFW_KEY_KP_ADD},
    {"kpenter", GLFW_KEY_KP_ENTER},
    {"kpequal", GLFW_KEY_KP_EQUAL},
    {"leftshift", GLFW_KEY_LEFT_SHIFT},
    {"leftcontrol", GLFW_KEY_LEFT_CONTROL},
    {"leftalt", GLFW_KEY_LEFT_ALT},
    {"leftsuper", GLFW_KEY_LEFT_SUPER},
    {"rightshift", GLFW_KEY_RIGHT_SHIFT},
    {"rightcontrol", GLFW_KEY_RIGHT_CONTROL},
    {"rightalt", GLFW_KEY_RIGHT_ALT},
    {"rightsuper", GLFW_KEY_RIGHT_SUPER},
    {"menu", GLFW_KEY_MENU},
};

// Some codes have two names, as GLFW gives A and cross the same number. Both are accepted in
// settings, and a warning shows the one listed first.
const named_code k_pad_button_names[] = {
    {"a", GLFW_GAMEPAD_BUTTON_A},
    {"cross", GLFW_GAMEPAD_BUTTON_CROSS},
    {"b", GLFW_GAMEPAD_BUTTON_B},
    {"circle", GLFW_GAMEPAD_BUTTON_CIRCLE},
    {"x", GLFW_GAMEPAD_BUTTON_X},
    {"square", GLFW_GAMEPAD_BUTTON_SQUARE},
    {"y", GLFW_GAMEPAD_BUTTON_Y},
    {"triangle", GLFW_GAMEPAD_BUTTON_TRIANGLE},
    {"leftbumper", GLFW_GAMEPAD_BUTTON_LEFT_BUMPER},
    {"rightbumper", GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER},
    {"back", GLFW_GAMEPAD_BUTTON_BACK},
    {"start", GLFW_GAMEPAD_BUTTON_START},
    {"guide", GLFW_GAMEPAD_BUTTON_GUIDE},
    {"leftthumb", GLFW_GAMEPAD_BUTTON_LEFT_THUMB},
    {"rightthumb", GLFW_GAMEPAD_BUTTON_RIGHT_THUMB},
    {"dpadup", GLFW_GAMEPAD_BUTTON_DPAD_UP},
    {"dpadright", GLFW_GAMEPAD_BUTTON_DPAD_RIGHT},
    {"dpaddown", GLFW_GAMEPAD_BUTTON_DPAD_DOWN},
    {"dpadleft", GLFW_GAMEPAD_BUTTON_DPAD_LEFT},
};

// Indexed by input_action, so the order must match the enum. The same strings are the setting keys
// for keyboard lists and the result of action_name.
const char* const k_action_names[ACTION_COUNT] = {"up", "down", "left", "right", "action", "cancel"};
const char* const k_pad_action_keys[ACTION_COUNT] = {"pad_up",    "pad_down",   "pad_left",
                                                     "pad_right", "pad_action", "pad_cancel"};

/* Names longer than this are no name of ours. */
constexpr size_t k_name_limit = 24;

/* The name folded for the tables: lower case, without '_', '-' and spaces;
 * false when it is too long to be one. */
bool fold(const char* name, char (&out)[k_name_limit + 1])
{
    // Separators are skipped before the limit is tested, so they do not count towards it:
    // "KP_Enter" becomes the seven letters "kpenter".
    size_t n = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '_' || *c == '-' || *c == ' ') {
            continue;
        }
        if (n == k_name_limit) {
            return false;
        }
        // The cast matters because tolower takes unsigned char values or EOF, and a plain char
        // above 0x7F may be negative.
        out[n++] = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    }
    out[n] = '\0';
    // A name made of separators alone, such as "-", folds to nothing and is refused; that key is
    // spelled "minus".
    return n > 0;
}

/* A whole number from the text after prefix (such as "f" for "f12") within
 * first..last, or -1. */
int32_t numbered(const char* folded, const char* prefix, int32_t first, int32_t last)
{
    const size_t length = strlen(prefix);
    // At most two characters may follow the prefix, which bounds the value at 99. "kpenter" has
    // five after "kp", so it is turned away here and can still be found in the key table.
    if (strncmp(folded, prefix, length) != 0 || folded[length] == '\0' || strlen(folded + length) > 2) {
        return -1;
    }
    int32_t value = 0;
    for (const char* c = folded + length; *c != '\0'; ++c) {
        if (!isdigit(static_cast<unsigned char>(*c))) {
            return -1;
        }
        value = value * 10 + (*c - '0');
    }
    return value >= first && value <= last ? value : -1;
}

// Expects a folded name, since the comparison is exact. -1 means no match.
template <size_t N> int32_t look_up(const named_code (&table)[N], const char* folded)
{
    for (const named_code& entry : table) {
        if (strcmp(entry.name, folded) == 0) {
            return entry.code;
        }
    }
    return -1;
}

/* Which kind of name a list takes. */
struct name_kind {
    // Returns the code for a name as the user wrote it, or a negative number when there is none.
    int32_t (*code_of)(const char* name);
    const char* noun; /* "key name", "gamepad button name" */
};

const name_kind k_key_kind = {key_code_of_name, "key name"};
const name_kind k_pad_kind = {pad_button_of_name, "gamepad button name"};

/* The warning sink with the line it builds. */
struct warner {
    // May be null, in which case warnings are dropped and the settings are read just the same.
    bindings_warn_func func;
    void* context;

    template <typename... Args> void operator()(const char* format, Args... args) const
    {
        if (func == nullptr) {
            return;
        }
        // A longer message is cut to fit, with its terminating zero kept; the %.64s in the formats
        // limits quoted text so that the words after it still have room.
        char line[320];
        // Without arguments the text is printed as data, so a percent sign in it would not be
        // taken for a conversion.
        if constexpr (sizeof...(Args) == 0) {
            snprintf(line, sizeof line, "%s", format);
        } else {
            snprintf(line, sizeof line, format, args...);
        }
        func(context, line);
    }
};

bool holds(const action_codes& codes, int a, uint16_t code)
{
    for (uint8_t i = 0; i < codes.count[a]; ++i) {
        if (codes.code[a][i] == code) {
            return true;
        }
    }
    return false;
}

// Closes the gaps in place and keeps the order of the remaining codes. A loop that walks the same
// list must look at the current index again after a removal.
void drop(action_codes& codes, int a, uint16_t code)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < codes.count[a]; ++i) {
        if (codes.code[a][i] != code) {
            codes.code[a][kept++] = codes.code[a][i];
        }
    }
    codes.count[a] = kept;
}

/* Reads one action's list (a name or a sequence of names) into codes[a];
 * false (warned, codes[a] untouched) when any part of it is refused. */
bool read_codes(ptree* node, const char* key, const name_kind& kind, action_codes& codes, int a, const warner& warn)
{
    // Codes gather here first and reach the table after the last name is accepted, so a bad third
    // name cannot leave two new codes behind.
    uint16_t found[k_binding_limit];
    uint8_t count = 0;
    const uint32_t items = node->children.count;
    // A node without children is treated as a list of one, with the node itself as the item.
    const uint32_t total = items == 0 ? 1 : items;
    // Checked before any name is read because found has just k_binding_limit slots. Repeated names
    // count here, so nine entries are refused even if two are the same.
    if (total > k_binding_limit) {
        warn("Ignored setting \"input.%s\": more than %u %ss", key, static_cast<unsigned>(k_binding_limit),
             kind.noun);
        return false;
    }
    for (uint32_t i = 0; i < total; ++i) {
        ptree* item = node;
        if (items > 0) {
            char index[12];
            // List items are looked up by position written as text: "0", "1" and so on. Twelve
            // characters hold the largest 32-bit index and its zero.
            snprintf(index, sizeof index, "%u", i);
            item = ptree_get_node_no_depth(node, index);
        }
        // An item with children of its own is a nested list or section, which cannot be a name.
        if (item == nullptr || item->children.count > 0) {
            warn("Ignored setting \"input.%s\": it is neither a %s nor a list of them", key, kind.noun);
            return false;
        }
        const char* name = static_cast<const char*>(item->value);
        if (name == nullptr || name[0] == '\0') {
            warn("Ignored setting \"input.%s\": it is empty, not a %s", key, kind.noun);
            return false;
        }
        const int32_t code = kind.code_of(name);
        if (code < 0) {
            warn("Ignored setting \"input.%s\": \"%.64s\" is not a %s", key, name, kind.noun);
            return false;
        }
        bool twice = false;
        // Two spellings of one key, such as "esc" and "Escape", give the same code and are stored
        // once without a warning.
        for (uint8_t k = 0; k < count; ++k) {
            twice = twice || found[k] == code;
        }
        if (!twice) {
            found[count++] = static_cast<uint16_t>(code);
        }
    }
    memcpy(codes.code[a], found, sizeof found[0] * count);
    codes.count[a] = count;
    return true;
}

/* A plain decimal number ("0.25", "3", ".5"), or false: no sign, exponent,
 * hex, inf or nan. */
bool plain_number(const char* text, double* out)
{
    // The null test lets callers pass the text of a node that holds a list, which they give as
    // null.
    if (text == nullptr || text[0] == '\0' || strlen(text) > 16) {
        return false;
    }
    int digits = 0, points = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (isdigit(static_cast<unsigned char>(*c))) {
            ++digits;
        } else if (*c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    // Refuses "." for having no digit and "1.2.3" for having two points; the loop above lets both
    // through.
    if (digits == 0 || points > 1) {
        return false;
    }
    *out = strtod(text, nullptr);
    return isfinite(*out);
}

// One row per numeric setting, so a new one needs a field in input_bindings and a row in the
// table, with no further reading code.
struct number_setting {
    const char* key;
    double input_bindings::*field;
    // Both ends are accepted values.
    double low, high;
    const char* what; /* "a number of seconds" */
};

// The lower limit of repeat_interval keeps it above zero, which repeat_due relies on to move its
// next time past now.
const number_setting k_numbers[] = {
    {"repeat_delay", &input_bindings::repeat_delay, 0.0, 5.0, "a number of seconds"},
    {"repeat_interval", &input_bindings::repeat_interval, 0.02, 5.0, "a number of seconds"},
    {"dead_zone", &input_bindings::dead_zone, 0.05, 0.95, "a stick lean"},
};

void read_number(ptree* node, const number_setting& s, input_bindings& b, const warner& warn)
{
    // A list has no single text, so it becomes null here and gets the warning that quotes no
    // value.
    const char* text = node->children.count == 0 ? static_cast<const char*>(node->value) : nullptr;
    double value = 0.0;
    // The order matters: value is compared with the limits once plain_number has accepted the
    // text.
    if (!plain_number(text, &value) || value < s.low || value > s.high) {
        if (text != nullptr) {
            warn("Ignored setting \"input.%s\": \"%.64s\" is not %s from %g to %g", s.key, text, s.what, s.low,
                 s.high);
        } else {
            warn("Ignored setting \"input.%s\": it is not %s from %g to %g", s.key, s.what, s.low, s.high);
        }
        return;
    }
    b.*s.field = value;
}

void read_stick(ptree* node, input_bindings& b, const warner& warn)
{
    const char* text = node->children.count == 0 ? static_cast<const char*>(node->value) : nullptr;
    // The position of a name is its pad_stick value, so this order must follow the enum. Unlike
    // key names, these must match exactly: "Left" is refused.
    const char* const names[] = {"left", "right", "none"};
    for (uint8_t i = 0; i < 3; ++i) {
        if (text != nullptr && strcmp(text, names[i]) == 0) {
            b.stick = static_cast<pad_stick>(i);
            return;
        }
    }
    warn("Ignored setting \"input.stick\": \"%.64s\" is not left, right or none", text != nullptr ? text : "");
}

/* The first name of code in the table (its number when it has none). */
template <size_t N> const char* table_label(const named_code (&table)[N], uint16_t code, char (&buffer)[16])
{
    // The number is written first as a fallback and replaced when the table has a name.
    snprintf(buffer, sizeof buffer, "%d", code);
    for (const named_code& entry : table) {
        if (entry.code == code) {
            snprintf(buffer, sizeof buffer, "%s", entry.name);
            break;
        }
    }
    return buffer;
}

/* The name warnings give a code: the first of its names. */
const char* key_label(uint16_t code, char (&buffer)[16])
{
    // Mirrors the names that key_code_of_name builds without a table: letters and digits, F1 to
    // F25 and the keypad digits. A range handled there but not here would show up in warnings as a
    // bare number.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        snprintf(buffer, sizeof buffer, "%c", static_cast<char>(code));
    } else if (code >= GLFW_KEY_F1 && code <= GLFW_KEY_F25) {
        snprintf(buffer, sizeof buffer, "F%d", code - GLFW_KEY_F1 + 1);
    } else if (code >= GLFW_KEY_KP_0 && code <= GLFW_KEY_KP_9) {
        snprintf(buffer, sizeof buffer, "KP_%d", code - GLFW_KEY_KP_0);
    } else {
        return table_label(k_key_names, code, buffer);
    }
    return buffer;
}

const char* pad_label(uint16_t code, char (&buffer)[16]) { return table_label(k_pad_button_names, code, buffer); }

/* A code the section binds takes it from the actions that hold it only by
 * default; between two actions of the section, the first keeps it. */
void settle(action_codes& codes, const bool (&from_section)[ACTION_COUNT], const char* const (&keys)[ACTION_COUNT],
            const char* (*label)(uint16_t, char (&)[16]), const warner& warn)
{
    for (int a = 0; a < ACTION_COUNT; ++a) {
        // Two default lists share no code, so a clash needs at least one list from the section,
        // and starting from those finds them all.
        if (!from_section[a]) {
            continue;
        }
        // The index moves on when a code is kept. After a removal the next code has slid into this
        // slot and is examined in its turn.
        for (uint8_t i = 0; i < codes.count[a];) {
            const uint16_t code = codes.code[a][i];
            bool taken = false;
            for (int other = 0; other < ACTION_COUNT; ++other) {
                if (other == a || !holds(codes, other, code)) {
                    continue;
                }
                // If the section binds W to down, the default W leaves up, which keeps its arrow
                // key. No warning is given, as the user asked for this.
                if (!from_section[other]) {
                    drop(codes, other, code);
                } else if (other < a) {
                    char buffer[16];
                    warn("Ignored \"%s\" in setting \"input.%s\": it is bound in \"input.%s\" already",
                         label(code, buffer), keys[a], keys[other]);
                    taken = true;
                }
            }
            if (taken) {
                // Removal waits until the inner loop is done, so that loop compares one unchanged
                // code with every other action.
                drop(codes, a, code);
            } else {
                ++i;
            }
        }
    }
}

// Replaces the whole list of the action. The caller must pass at most k_binding_limit codes, as
// nothing here checks the number.
void set(action_codes& codes, int a, std::initializer_list<int> list)
{
    codes.count[a] = 0;
    for (int code : list) {
        codes.code[a][codes.count[a]++] = static_cast<uint16_t>(code);
    }
}

}

input_bindings bindings_defaults(void)
{
    // Zeroed first, so every count starts at 0 and unused slots hold 0.
    input_bindings b{};
    set(b.keys, ACTION_UP, {GLFW_KEY_UP, GLFW_KEY_W});
    set(b.keys, ACTION_DOWN, {GLFW_KEY_DOWN, GLFW_KEY_S});
    set(b.keys, ACTION_LEFT, {GLFW_KEY_LEFT, GLFW_KEY_A});
    set(b.keys, ACTION_RIGHT, {GLFW_KEY_RIGHT, GLFW_KEY_D});
    set(b.keys, ACTION_ACTION, {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE});
    set(b.keys, ACTION_CANCEL, {GLFW_KEY_ESCAPE, GLFW_KEY_BACKSPACE});
    set(b.pad_buttons, ACTION_UP, {GLFW_GAMEPAD_BUTTON_DPAD_UP});
    set(b.pad_buttons, ACTION_DOWN, {GLFW_GAMEPAD_BUTTON_DPAD_DOWN});
    set(b.pad_buttons, ACTION_LEFT, {GLFW_GAMEPAD_BUTTON_DPAD_LEFT});
    set(b.pad_buttons, ACTION_RIGHT, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT});
    set(b.pad_buttons, ACTION_ACTION, {GLFW_GAMEPAD_BUTTON_A});
    set(b.pad_buttons, ACTION_CANCEL, {GLFW_GAMEPAD_BUTTON_B});
    b.stick = STICK_LEFT;
    b.dead_zone = 0.5;
    b.repeat_delay = 0.4;
    b.repeat_interval = 0.1;
    return b;
}

input_bindings bindings_from_settings(ptree* section, bindings_warn_func warn_func, void* context)
{
    // Starting from the full defaults means a setting that is absent or refused needs no further
    // handling.
    input_bindings b = bindings_defaults();
    if (section == nullptr) {
        return b;
    }
    const warner warn = {warn_func, context};
    // A plain value where the section should be, or a section with nothing in it, has no children
    // and ends here with the defaults.
    if (section->children.count == 0) {
        warn("Ignored setting \"input\": it is not a section of input settings");
        return b;
    }
    // Set when a list was read and accepted. A refused list stays false, so its defaults can still
    // lose codes to other actions of the section.
    bool keys_from_section[ACTION_COUNT] = {};
    bool pad_from_section[ACTION_COUNT] = {};
    const map_entry* entries = section->children.data;
    for (uint32_t i = 0; i < section->children.count; ++i) {
        ptree* node = static_cast<ptree*>(entries[i].value);
        // A node without a key is read as an empty name, which matches no setting and leads to the
        // unknown-setting warning.
        const char* key = node->key != nullptr ? node->key : "";
        bool known = false;
        for (int a = 0; a < ACTION_COUNT && !known; ++a) {
            if (strcmp(key, k_action_names[a]) == 0) {
                // Keyboard lists use the bare action name and pad lists the "pad_" form. They go
                // to separate tables, so a key and a button with equal numbers cannot clash.
                keys_from_section[a] = read_codes(node, key, k_key_kind, b.keys, a, warn);
                known = true;
            } else if (strcmp(key, k_pad_action_keys[a]) == 0) {
                pad_from_section[a] = read_codes(node, key, k_pad_kind, b.pad_buttons, a, warn);
                known = true;
            }
        }
        for (const number_setting& s : k_numbers) {
            if (!known && strcmp(key, s.key) == 0) {
                read_number(node, s, b, warn);
                known = true;
            }
        }
        if (!known && strcmp(key, "stick") == 0) {
            read_stick(node, b, warn);
            known = true;
        }
        if (!known) {
            warn("Ignored setting \"input.%.64s\": there is no such input setting", key);
        }
    }
    // Runs after the loop, since an entry read later may claim a code that an earlier one also
    // holds. Keys and pad buttons are settled separately.
    settle(b.keys, keys_from_section, k_action_names, key_label, warn);
    settle(b.pad_buttons, pad_from_section, k_pad_action_keys, pad_label, warn);
    return b;
}

input_action bindings_key_action(const input_bindings& b, uint32_t key)
{
    for (int a = 0; a < ACTION_COUNT; ++a) {
        // The range test must come before the cast: 65623 cut to 16 bits would be 87, the code of
        // W. GLFW's unknown key, -1, is a huge number when unsigned and gives ACTION_NONE.
        if (key <= UINT16_MAX && holds(b.keys, a, static_cast<uint16_t>(key))) {
            return static_cast<input_action>(a);
        }
    }
    return ACTION_NONE;
}

int32_t key_code_of_name(const char* name)
{
    char folded[k_name_limit + 1];
    if (name == nullptr || !fold(name, folded)) {
        return -1;
    }
    // Single characters are settled first, so "f" is the letter F and not a function key without
    // its number. A lone punctuation mark such as "," finds no match further down either; it goes
    // by its name, "comma".
    if (folded[1] == '\0' && ((folded[0] >= 'a' && folded[0] <= 'z') || (folded[0] >= '0' && folded[0] <= '9'))) {
        return toupper(static_cast<unsigned char>(folded[0])); /* GLFW codes letters and digits as ASCII */
    }
    // "F12" folds to "f12" and gives 12, which is GLFW_KEY_F1 + 11. Failure is -1 and the range
    // starts at 1, so a test above zero is enough.
    const int32_t f = numbered(folded, "f", 1, 25);
    if (f > 0) {
        return GLFW_KEY_F1 + f - 1;
    }
    const int32_t kp = numbered(folded, "kp", 0, 9);
    // Zero is a valid result here, because "KP_0" names a key.
    if (kp >= 0) {
        return GLFW_KEY_KP_0 + kp;
    }
    return look_up(k_key_names, folded);
}

// Uses the same folding as key names, so "dpad_up", "D-Pad Up" and "DPADUP" all reach the entry
// "dpadup".
int32_t pad_button_of_name(const char* name)
{
    char folded[k_name_limit + 1];
    if (name == nullptr || !fold(name, folded)) {
        return -1;
    }
    return look_up(k_pad_button_names, folded);
}

// The comparison also covers ACTION_NONE, whose value of 0xFF would index far outside the table.
const char* action_name(input_action a) { return a < ACTION_COUNT ? k_action_names[a] : "none"; }
