/* Reads the "net" section of the settings file, checking every value. */
#include "settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/yaml.h"

namespace {

/* The longest secret and the longest name taken. */
constexpr size_t k_secret_limit = 256;
constexpr size_t k_name_limit = 128;
/* The most names a list takes. */
constexpr uint32_t k_list_limit = 1024;

// Carries the caller's callback and its context through the read functions, so that none of them
// has to test for a null callback; with a null one the messages are dropped.
struct warner {
    net_warn_func warn;
    void* context;

    void operator()(const std::string& message) const
    {
        if (warn != nullptr) {
            // The pointer lives only as long as the message string, so a callback that keeps the
            // text must copy it.
            warn(context, message.c_str());
        }
    }
};

/* A name fit to be looked up and repeated in a message: printable ASCII without blanks. */
bool fit_name(const char* text)
{
    const size_t length = strlen(text);
    if (length == 0 || length > k_name_limit) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second. UTF-8 names are refused either way.
        if (text[i] <= 0x20 || text[i] >= 0x7F) {
            return false;
        }
    }
    return true;
}

/* A whole decimal number in [low, high], with nothing else. */
bool parse_number(const char* text, uint32_t low, uint32_t high, uint32_t& out)
{
    // strtoull alone would take leading blanks and a sign, and would wrap "-1" to a huge value, so
    // the first character must be a digit. Ten characters reach at most 9999999999, which fits in
    // 64 bits, so overflow needs no test of its own.
    if (text == nullptr || text[0] < '0' || text[0] > '9' || strlen(text) > 10) {
        return false;
    }
    char* end = nullptr;
    const unsigned long long value = strtoull(text, &end, 10);
    // A stop before the terminator means trailing text, as in "80x". The range is compared in 64
    // bits, before the cast: "4294967296" fails here instead of becoming 0.
    if (*end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// The field must already hold its default: a missing key leaves it silently and a bad value leaves
// it with a warning. With port "70000" the range 1 to 65535 fails and the field stays 7777.
void read_number(ptree* section, const char* key, uint32_t low, uint32_t high, uint32_t& field, const warner& warn)
{
    const char* text = yaml_get_value(section, key);
    if (text == nullptr) {
        return;
    }
    if (!parse_number(text, low, high, field)) {
        warn(std::string("Ignored setting \"net.") + key + "\": not a whole number from " + std::to_string(low) +
             " to " + std::to_string(high));
    }
}

void read_name(ptree* section, const char* key, std::string& field, const warner& warn)
{
    const char* text = yaml_get_value(section, key);
    if (text == nullptr) {
        return;
    }
    // The warning names the key but not the rejected text, which may hold control characters or
    // line breaks.
    if (!fit_name(text)) {
        warn(std::string("Ignored setting \"net.") + key + "\": not a name");
        return;
    }
    field = text;
}

/* A list of names: a sequence, or one name alone. */
void read_list(ptree* section, const char* key, std::vector<std::string>& list, const warner& warn)
{
    ptree* node = yaml_get_node(section, key);
    if (node == nullptr) {
        return;
    }
    // A node without children is a single value, not a sequence; it may be one name or nothing.
    if (node->children.count == 0) {
        const char* text = static_cast<const char*>(node->value);
        if (text == nullptr || text[0] == '\0') {
            return; /* an empty list */
        }
        if (fit_name(text)) {
            list.push_back(text);
        } else {
            warn(std::string("Ignored setting \"net.") + key + "\": not a name or a list of names");
        }
        return;
    }
    // Items are looked up by their decimal position as key. The limit counts positions looked at,
    // so duplicates and rejected items use it up too.
    for (uint32_t index = 0; index < node->children.count && index < k_list_limit; ++index) {
        char item_key[16];
        snprintf(item_key, sizeof item_key, "%u", index);
        ptree* item = yaml_get_node(node, item_key);
        // An item with children of its own is a nested structure, not a name, and is refused like
        // an empty one.
        const char* text = item != nullptr && item->children.count == 0 ? static_cast<const char*>(item->value)
                                                                          : nullptr;
        if (text == nullptr || !fit_name(text)) {
            warn(std::string("Ignored item ") + item_key + " of setting \"net." + key + "\": not a name");
            continue;
        }
        // A repeated name is dropped without a warning; the first occurrence keeps its place.
        if (!net_listed(list, text)) {
            list.push_back(text);
        }
    }
    if (node->children.count > k_list_limit) {
        warn(std::string("Ignored the items of setting \"net.") + key + "\" past the first " +
             std::to_string(k_list_limit));
    }
}

}

// Compares exactly, including case, and scans the list from the front. The name must not be null,
// since it is compared as a C string.
bool net_listed(const std::vector<std::string>& list, const char* name)
{
    for (const std::string& item : list) {
        if (item == name) {
            return true;
        }
    }
    return false;
}

net_settings net_settings_read(ptree* section, net_warn_func warn_func, void* context)
{
    net_settings s;
    if (section == nullptr) {
        return s;
    }
    const warner warn{warn_func, context};
    // read_number writes a uint32_t, so the 16-bit port goes through a local. It comes back either
    // as the default or within 1 to 65535, so the narrowing below loses nothing.
    uint32_t port = s.port;
    read_number(section, "port", 1, 65535, port, warn);
    s.port = static_cast<uint16_t>(port);
    read_number(section, "max_clients", 1, 4000, s.max_clients, warn);
    read_number(section, "connect_timeout_ms", 100, 60000, s.connect_timeout_ms, warn);
    read_number(section, "handshake_timeout_ms", 100, 60000, s.handshake_timeout_ms, warn);
    read_number(section, "timeout_ms", 1000, 600000, s.timeout_ms, warn);
    read_number(section, "rate_limit", 1, 100000, s.rate_limit, warn);
    read_number(section, "rate_burst", 1, 100000, s.rate_burst, warn);
    read_number(section, "queue_limit", 1, 100000, s.queue_limit, warn);
    read_number(section, "max_packet", 64, 1048576, s.max_packet, warn);
    read_number(section, "poll_wait_ms", 0, 1000, s.poll_wait_ms, warn);

    /* The secret is never repeated in a message. */
    const char* secret = yaml_get_value(section, "secret");
    if (secret != nullptr) {
        // Only the length is checked, so a secret may hold blanks and bytes outside ASCII, unlike
        // a name.
        const size_t length = strlen(secret);
        if (length == 0 || length > k_secret_limit) {
            warn("Ignored setting \"net.secret\": a secret has 1 to 256 bytes; none is set");
        } else {
            s.secret = secret;
        }
    }

    read_list(section, "remote", s.remote, warn);
    read_list(section, "events", s.events, warn);
    read_list(section, "unreliable", s.unreliable, warn);

    const char* lost = yaml_get_value(section, "on_server_lost");
    if (lost != nullptr) {
        if (strcmp(lost, "end") == 0) {
            s.on_server_lost = net_lost_action::end_game;
        } else if (strcmp(lost, "menu") == 0) {
            s.on_server_lost = net_lost_action::menu;
        } else {
            warn("Ignored setting \"net.on_server_lost\": it is \"end\" or \"menu\"");
        }
    }
    read_name(section, "lost_menu", s.lost_menu, warn);
    read_name(section, "lost_screen", s.lost_screen, warn);
    // This must follow both read_name calls. A name that was refused there is still empty here, so
    // one bad or missing name is enough to fall back: "menu" with only lost_menu set gives
    // end_game.
    if (s.on_server_lost == net_lost_action::menu && (s.lost_menu.empty() || s.lost_screen.empty())) {
        warn("Setting \"net.on_server_lost\" is \"menu\" without \"net.lost_menu\" and \"net.lost_screen\"; a lost "
             "server ends the game");
        s.on_server_lost = net_lost_action::end_game;
    }
    return s;
}

bool net_parse_address(const char* text, std::string& host, uint16_t& port)
{
    if (text == nullptr) {
        return false;
    }
    // The last colon splits the text, so a host may itself hold colons: "::1:7777" gives host
    // "::1" and port 7777.
    const char* colon = strrchr(text, ':');
    if (colon == nullptr || colon == text || colon - text > 253) {
        return false;
    }
    uint32_t value = 0;
    if (!parse_number(colon + 1, 1, 65535, value)) {
        return false;
    }
    // Both outputs are written before the host's characters are checked, so after a false return
    // they may hold rejected parts: "a b:80" stores "a b" and 80, then fails on the blank. Use
    // them only after true.
    host.assign(text, static_cast<size_t>(colon - text));
    port = static_cast<uint16_t>(value);
    return fit_name(host.c_str());
}
