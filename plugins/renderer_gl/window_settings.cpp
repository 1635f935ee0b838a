/* Reading the window and screenshot settings; see window_settings.h. Every
 * value comes from the game's settings file, outside input: anything that
 * does not fit is refused with one warning and changes nothing. */
#include "window_settings.h"

#include <stdio.h>
#include <string.h>
#include <strings.h> /* strcasecmp */

#include "glob.h" /* RENDERER_GL_NAME */
#include "key_names.h"
#include "quenby/quenby.h"
#include "screenshot_file.h"

namespace {

/* Values shown in a warning: short printable ASCII only, so that a hostile
 * value cannot flood or garble the log. */
constexpr size_t k_shown_limit = 40;

// Each reading method looks up one setting and writes through its out pointer only once the whole
// value has been accepted. A missing or refused value therefore leaves what was there, which is
// why window_settings_read puts the defaults in first. A missing setting is silent; a refused one
// goes through refuse. The pointers are borrowed and must outlive the reader.
struct reader {
    const game* g;
    const char* file; /* the settings file for messages, or null */

    void refuse(const char* key, const char* value, const char* why) const
    {
        // This text stands in for a value that is too long or not printable. The 8 spare bytes
        // leave room for the two quotes and the terminator around a 40-byte value.
        char shown[k_shown_limit + 8] = "the value";
        bool plain = strlen(value) <= k_shown_limit;
        for (const char* c = value; plain && *c != '\0'; ++c) {
            // Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned
            // (above 0x7E), so UTF-8 values are not shown either.
            plain = *c >= 0x20 && *c < 0x7F;
        }
        if (plain) {
            snprintf(shown, sizeof shown, "\"%s\"", value);
        }
        if (file != nullptr) {
            LLOG(LLOG_WARNING, g, RENDERER_GL_NAME, "Ignored setting \"", key, "\" in \"", file, "\": ", shown, " ",
                 why);
        } else {
            LLOG(LLOG_WARNING, g, RENDERER_GL_NAME, "Ignored setting \"", key, "\": ", shown, " ", why);
        }
    }

    // With a null game every setting reads as absent, so all the methods below keep the defaults.
    const char* get(const char* key) const { return g != nullptr ? game_get_setting(g, key) : nullptr; }

    /* A whole number from low to high, digits only. */
    void number(const char* key, uint32_t low, uint32_t high, const char* why, uint32_t* out) const
    {
        const char* value = get(key);
        if (value == nullptr) {
            return;
        }
        uint64_t n = 0;
        size_t digits = 0;
        // Stopping after 10 digits keeps n at or below 9999999999, far from overflowing 64 bits.
        // An eleventh digit is left at value[digits] and is refused below, as is the "p" of
        // "800p". Leading zeros count as digits: "0800" gives 800.
        for (; value[digits] >= '0' && value[digits] <= '9' && digits < 10; ++digits) {
            n = n * 10 + static_cast<uint64_t>(value[digits] - '0');
        }
        if (digits == 0 || value[digits] != '\0' || n < low || n > high) {
            refuse(key, value, why);
            return;
        }
        *out = static_cast<uint32_t>(n);
    }

    /* true/yes/on or false/no/off: 1 or 0, -1 for anything else. */
    static int yes_no(const char* value)
    {
        const char* const yes[] = {"true", "yes", "on"};
        const char* const no[] = {"false", "no", "off"};
        for (size_t i = 0; i < 3; ++i) {
            if (strcasecmp(value, yes[i]) == 0) {
                return 1;
            }
            if (strcasecmp(value, no[i]) == 0) {
                return 0;
            }
        }
        return -1;
    }

    void flag(const char* key, bool* out) const
    {
        const char* value = get(key);
        if (value == nullptr) {
            return;
        }
        // The answer has three states, so it is tested for -1 before being narrowed to a bool.
        const int answer = yes_no(value);
        if (answer < 0) {
            refuse(key, value, "is not true or false");
            return;
        }
        *out = answer == 1;
    }

    /* A yes or no (one refresh or none), or a single digit up to the limit. */
    void swap_interval(int32_t* out) const
    {
        const char* value = get("window.vsync");
        if (value == nullptr) {
            return;
        }
        const int answer = yes_no(value);
        // The words are tried first, so "on" gives 1 and "off" gives 0. Digits are no such words
        // and reach the next branch, where "2" gives 2 while "9" and "10" are refused. value[1] is
        // read only after value[0] proved to be a digit, so an empty value is not read past its
        // end.
        if (answer >= 0) {
            *out = answer;
        } else if (value[0] >= '0' && value[0] <= '0' + k_swap_interval_limit && value[1] == '\0') {
            *out = value[0] - '0';
        } else {
            refuse("window.vsync", value, "is not true, false or a swap interval from 0 to 8 frames");
        }
    }

    void key(const char* name, int32_t* out) const
    {
        const char* value = get(name);
        if (value == nullptr) {
            return;
        }
        const int32_t code = key_code_from_name(value);
        if (code == k_key_unknown) {
            refuse(name, value, "is not a key name (such as F11, F12, P or none)");
            return;
        }
        *out = code;
    }

    /* Text of at most limit bytes, without control characters, in UTF-8. */
    bool text(const char* key, const char* value, size_t limit) const
    {
        // The limit counts bytes, not characters: a two-byte letter uses two of them.
        if (strlen(value) > limit) {
            char why[64];
            snprintf(why, sizeof why, "is longer than %zu bytes", limit);
            refuse(key, value, why);
            return false;
        }
        if (!window_settings_text_ok(value)) {
            refuse(key, value, "is not UTF-8 text without control characters");
            return false;
        }
        return true;
    }

    void title(char* out) const
    {
        const char* value = get("window.title");
        if (value != nullptr && text("window.title", value, k_window_title_limit)) {
            // text has already bounded the length, so this copy cannot cut a UTF-8 sequence in
            // half. out must hold k_window_title_limit + 1 bytes.
            snprintf(out, k_window_title_limit + 1, "%s", value);
        }
    }

    void scale(window_scale_mode* out) const
    {
        const char* value = get("window.scale");
        if (value == nullptr) {
            return;
        }
        // Unlike the yes and no words, these names are matched with their case: "Stretch" is
        // refused.
        if (strcmp(value, "stretch") == 0) {
            *out = WINDOW_SCALE_STRETCH;
        } else if (strcmp(value, "aspect") == 0) {
            *out = WINDOW_SCALE_ASPECT;
        } else {
            refuse("window.scale", value, "is not stretch or aspect");
        }
    }

    /* 1, 2, 4 or 8. */
    void samples(uint32_t* out) const
    {
        const char* value = get("renderer.samples");
        if (value == nullptr) {
            return;
        }
        // The empty value has to be ruled out first: value[1] would lie past its end, and strchr
        // finds the terminator when asked for '\0', so it would count as a match.
        if (value[0] == '\0' || value[1] != '\0' || strchr("1248", value[0]) == nullptr) {
            refuse("renderer.samples", value, "is not 1, 2, 4 or 8 samples");
            return;
        }
        *out = static_cast<uint32_t>(value[0] - '0');
    }

    void folder(char* out) const
    {
        const char* value = get("screenshot.folder");
        if (value == nullptr || !text("screenshot.folder", value, k_screenshot_folder_limit)) {
            return;
        }
        // A non-null result is the reason for the warning; null means the folder is accepted. The
        // length and UTF-8 checks come first, so only text that passed them is asked about.
        const char* why = screenshot_folder_refusal(value);
        if (why != nullptr) {
            refuse("screenshot.folder", value, why);
            return;
        }
        snprintf(out, k_screenshot_folder_limit + 1, "%s", value);
    }
};

/* The length of the UTF-8 sequence led by byte, 0 for a byte that leads none. */
int sequence_length(unsigned char byte)
{
    if (byte < 0x80) {
        return 1;
    }
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only lead overlong forms, so
    // all of these fall through to 0.
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    // 0xF5 and above would encode code points past U+10FFFF.
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 4;
    }
    return 0;
}

}

void window_settings_default(window_settings* out)
{
    *out = window_settings{};
    out->width = 800;
    out->height = 600;
    snprintf(out->title, sizeof out->title, "Tarrow");
    out->swap_interval = k_swap_interval_default;
    out->resizable = false;
    out->fullscreen = false;
    out->fullscreen_key = k_key_none;
    out->scale = WINDOW_SCALE_STRETCH;
    out->screenshot_key = key_code_from_name("F12");
    snprintf(out->screenshot_folder, sizeof out->screenshot_folder, "screenshots");
    out->samples = k_samples_default;
    out->skip_unchanged = true;
    out->resolve_drawn = true;
}

void window_settings_read(window_settings* out, const game* g)
{
    // The defaults must come before the reads, as each setting is judged alone: a refused width
    // with a valid height of 900 gives 800 by 900.
    window_settings_default(out);
    const reader r = {g, g != nullptr ? game_get_setting(g, "settings_file") : nullptr};
    const char* const why = "is not a whole number of pixels from 1 to 16384";
    r.number("window.width", 1, k_window_size_limit, why, &out->width);
    r.number("window.height", 1, k_window_size_limit, why, &out->height);
    r.title(out->title);
    r.swap_interval(&out->swap_interval);
    r.flag("window.resizable", &out->resizable);
    r.flag("window.fullscreen", &out->fullscreen);
    r.key("window.fullscreen_key", &out->fullscreen_key);
    r.scale(&out->scale);
    r.key("screenshot.key", &out->screenshot_key);
    r.folder(out->screenshot_folder);
    r.samples(&out->samples);
    r.flag("renderer.skip_unchanged", &out->skip_unchanged);
    r.flag("renderer.resolve_drawn", &out->resolve_drawn);
}

bool window_settings_text_ok(const char* text)
{
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    while (*c != '\0') {
        const int length = sequence_length(*c);
        if (length == 0 || *c < 0x20 || *c == 0x7F) {
            return false;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // the bytes C3 A9 it leaves 3, and the loop makes 3 * 64 + 0x29 = 0xE9.
        uint32_t code = length == 1 ? *c : *c & (0x7Fu >> length);
        for (int i = 1; i < length; ++i) {
            if ((c[i] & 0xC0) != 0x80) {
                return false; /* also the terminating NUL: a cut sequence */
            }
            code = code << 6 | (c[i] & 0x3Fu);
        }
        // Indexed by sequence length, the smallest code point that needs that many bytes. E0 80 80
        // decodes to 0, below 0x800, and is refused as overlong. The last test below refuses the
        // control characters 0x80 to 0x9F, which take two bytes and so pass the single-byte check
        // above.
        const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0x80 && code < 0xA0)) {
            return false;
        }
        // The loop above found no terminator among these bytes, so the step cannot jump past the
        // end of the text.
        c += length;
    }
    return true;
}
