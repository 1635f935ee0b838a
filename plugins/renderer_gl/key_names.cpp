/* The key names of the settings; see key_names.h. */
#include "key_names.h"

#include <string.h>
#include <strings.h> /* strcasecmp */

#define GLFW_INCLUDE_NONE /* the key codes only */
#include <GLFW/glfw3.h>

namespace {

struct named_key {
    const char* name;
    int32_t code;
};

// Searched without regard to case. A name added here needs at least two characters, since
// key_code_from_name settles one-character names before it reaches this table.
const named_key k_named[] = {
    {"SPACE", GLFW_KEY_SPACE},
    {"ESCAPE", GLFW_KEY_ESCAPE},
    {"ENTER", GLFW_KEY_ENTER},
    {"TAB", GLFW_KEY_TAB},
    {"BACKSPACE", GLFW_KEY_BACKSPACE},
    {"INSERT", GLFW_KEY_INSERT},
    {"DELETE", GLFW_KEY_DELETE},
    {"HOME", GLFW_KEY_HOME},
    {"END", GLFW_KEY_END},
    {"PAGE_UP", GLFW_KEY_PAGE_UP},
    {"PAGE_DOWN", GLFW_KEY_PAGE_DOWN},
    {"PRINT_SCREEN", GLFW_KEY_PRINT_SCREEN},
    {"PAUSE", GLFW_KEY_PAUSE},
    {"SCROLL_LOCK", GLFW_KEY_SCROLL_LOCK},
};

// Compared before any key name, so a word listed here would hide a key of the same name.
const char* const k_off[] = {"none", "off", "no", "false"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/* F1 to F25: the number after the F, without leading zeros. */
int32_t function_key(const char* name)
{
    // The tests run left to right, so name[1] is read only after an F; "F0" and "F01" fail here.
    if (upper(name[0]) != 'F' || name[1] < '1' || name[1] > '9') {
        return k_key_unknown;
    }
    int32_t number = name[1] - '0';
    // "F12" gives 1, then 1 * 10 + 2 = 12; a third character, as in "F123", is refused, so number
    // stays at most 99.
    if (name[2] >= '0' && name[2] <= '9') {
        number = number * 10 + (name[2] - '0');
        if (name[3] != '\0') {
            return k_key_unknown;
        }
    } else if (name[2] != '\0') {
        return k_key_unknown;
    }
    // GLFW numbers its function keys consecutively, so "F12" becomes GLFW_KEY_F1 + 11, while "F26"
    // is unknown.
    return number <= 25 ? GLFW_KEY_F1 + number - 1 : k_key_unknown;
}

}

int32_t key_code_from_name(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return k_key_unknown;
    }
    for (const char* off : k_off) {
        if (strcasecmp(name, off) == 0) {
            return k_key_none;
        }
    }
    // A lone "F" is the letter key and never reaches function_key.
    if (name[1] == '\0') {
        const char c = upper(name[0]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return c; /* GLFW's codes for letters and digits are their ASCII capitals */
        }
        return k_key_unknown;
    }
    for (const named_key& key : k_named) {
        if (strcasecmp(name, key.name) == 0) {
            return key.code;
        }
    }
    return function_key(name);
}
