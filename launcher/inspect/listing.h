// What the inspector prints: a game's services and events with owner,
// return type and argument types, sorted by name, as aligned text or JSON.
#ifndef TARROW_INSPECT_LISTING_H
#define TARROW_INSPECT_LISTING_H

#include <stdio.h>

#include <string>
#include <vector>

#include "quenby/quenby.h" // game

// One service or event as the registry holds it.
struct listed_record {
    std::string name;
    std::string owner;
    std::string returns;                // the return type name as registered ("void" for events)
    std::vector<std::string> arguments; // the argument type names, in order
};

struct listing {
    std::vector<listed_record> services; // sorted by name (byte order)
    std::vector<listed_record> events;   // sorted by name (byte order)
};

// Every service and event of g, each list sorted by name.
listing listing_of(game* g);
// Writes the listing as two aligned tables, "Services" then "Events".
void listing_write_text(const listing& l, FILE* out);
// Writes the listing as one JSON object {"services": [...], "events": [...]}, each record
// {"name", "owner", "returns", "arguments": [...]}.
void listing_write_json(const listing& l, FILE* out);

#endif
