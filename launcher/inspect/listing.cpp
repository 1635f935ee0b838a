// The inspector's listing: gathered through the registry's enumeration,
// sorted by name, written as text or JSON.
#include "listing.h"

#include <algorithm> // std::sort
#include <cstring>

#include "tarrow/dynamic_call.h" // call_type_info

namespace {

// Copies what it is given into strings, so a record stays usable after the game and its plugins
// are gone. name must not be null; a missing owner, return type or argument type becomes "", and
// null info leaves returns empty with no arguments.
listed_record record_of(const char* name, const plugin* owner, const call_type_info* info)
{
    listed_record r;
    r.name = name;
    r.owner = owner != nullptr && owner->name != nullptr ? owner->name : "";
    if (info != nullptr) {
        r.returns = info->return_type_str != nullptr ? info->return_type_str : "";
        for (uint32_t i = 0; i < info->argument_count; ++i) {
            r.arguments.emplace_back(info->argument_type_strs[i] != nullptr ? info->argument_type_strs[i] : "");
        }
    }
    return r;
}

// Callback for services_for_each. The cast is unchecked, so context has to be the address of a
// vector of listed_record, as listing_of passes it.
void add_service(service* svc, void* context)
{
    static_cast<std::vector<listed_record>*>(context)->push_back(record_of(svc->name, svc->owner, svc->type_info));
}

void add_event(event* evt, void* context)
{
    static_cast<std::vector<listed_record>*>(context)->push_back(record_of(evt->name, evt->owner, evt->type_info));
}

void sort_by_name(std::vector<listed_record>& records)
{
    // Compares bytes, so "Zoom" comes before "audio"; records with equal names may end up in any
    // order.
    std::sort(records.begin(), records.end(),
              [](const listed_record& a, const listed_record& b) { return a.name < b.name; });
}

// Builds the text table's last column: "int" and "string" give "int, string", and no arguments
// give "-", so the column is not left blank.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text.empty() ? "-" : text;
}

void write_table(const char* title, const std::vector<listed_record>& records, FILE* out)
{
    // Each width starts at its heading's length, so short values cannot push the headings out of
    // line: names of at most 3 bytes still get a column of 4.
    size_t name_width = strlen("NAME");
    size_t owner_width = strlen("OWNER");
    size_t returns_width = strlen("RETURNS");
    for (const listed_record& r : records) {
        name_width = std::max(name_width, r.name.size());
        owner_width = std::max(owner_width, r.owner.size());
        returns_width = std::max(returns_width, r.returns.size());
    }
    fprintf(out, "%s (%zu)\n", title, records.size());
    const auto row = [&](const std::string& name, const std::string& owner, const std::string& returns,
                         const std::string& arguments) {
        // The * width takes an int, hence the casts from size_t. The last column is not padded, so
        // rows carry no trailing spaces.
        fprintf(out, "  %-*s  %-*s  %-*s  %s\n", static_cast<int>(name_width), name.c_str(),
                static_cast<int>(owner_width), owner.c_str(), static_cast<int>(returns_width), returns.c_str(),
                arguments.c_str());
    };
    row("NAME", "OWNER", "RETURNS", "ARGUMENTS");
    for (const listed_record& r : records) {
        row(r.name, r.owner, r.returns, joined(r.arguments));
    }
}

// text as a JSON string: quotes and backslashes escaped, control bytes as
// \u00XX; other bytes pass as they are (names are UTF-8 or ASCII).
void write_json_string(const std::string& text, FILE* out)
{
    fputc('"', out);
    // Unsigned matters here: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // pass the test for control bytes below 0x20.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            fprintf(out, "\\%c", c);
        } else if (c < 0x20) {
            fprintf(out, "\\u%04x", c);
        } else {
            fputc(c, out);
        }
    }
    fputc('"', out);
}

// Writes one member of the outer object without a comma or newline after it; the caller adds
// those. key goes out unescaped, so it must need no escaping.
void write_json_records(const char* key, const std::vector<listed_record>& records, FILE* out)
{
    fprintf(out, "  \"%s\": [", key);
    for (size_t i = 0; i < records.size(); ++i) {
        const listed_record& r = records[i];
        // The comma goes before every record but the first, as JSON allows none after the last.
        fputs(i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ", out);
        write_json_string(r.name, out);
        fputs(", \"owner\": ", out);
        write_json_string(r.owner, out);
        fputs(", \"returns\": ", out);
        write_json_string(r.returns, out);
        fputs(", \"arguments\": [", out);
        for (size_t a = 0; a < r.arguments.size(); ++a) {
            fputs(a == 0 ? "" : ", ", out);
            write_json_string(r.arguments[a], out);
        }
        fputs("]}", out);
    }
    // An empty list closes on the same line, as "[]".
    fputs(records.empty() ? "]" : "\n  ]", out);
}

}

// Sorting after both enumerations makes the output independent of the registry's own order.
listing listing_of(game* g)
{
    listing l;
    services_for_each(g, add_service, &l.services);
    events_for_each(g, add_event, &l.events);
    sort_by_name(l.services);
    sort_by_name(l.events);
    return l;
}

void listing_write_text(const listing& l, FILE* out)
{
    write_table("Services", l.services, out);
    fputc('\n', out);
    write_table("Events", l.events, out);
}

void listing_write_json(const listing& l, FILE* out)
{
    fputs("{\n", out);
    write_json_records("services", l.services, out);
    fputs(",\n", out);
    write_json_records("events", l.events, out);
    fputs("\n}\n", out);
}
