// YAML documents: libyaml's event stream turned into a property tree whose
// values are string copies owned by the document, and queries by dotted path.
// Every message of the loader goes to standard error.
#include "tarrow/yaml.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <yaml.h> /* libyaml's event parser */

#include "platform_internal.h" // open_regular_file
#include "ptree_fill.h"
#include "tarrow/linked_list.h"
#include "tarrow/string.h"

namespace {

// No node of a document lies deeper than this below its root, and the event
// stream may not open more collections than this inside one another: the
// loader and the tree walks recurse once per level.
constexpr uint32_t k_max_depth = 256;
// Aliases may copy at most this many nodes, plus one for every byte of the
// document read so far: a few lines of nested aliases cannot blow up into
// millions of nodes, and a document with many anchors may copy as many nodes
// as it could have written out.
constexpr uint64_t k_alias_nodes_floor = 1u << 14;
constexpr uint64_t k_alias_nodes_per_byte = 1;

list g_open_docs;

// Why the last load on this thread failed; empty when it did not.
thread_local char t_last_error[512];
// Where the event being loaded starts, for t_last_error.
thread_local yaml_mark_t t_mark;
// Whether the load in progress on this thread keeps its messages to itself
// (yaml_load_from_stream_quietly): the cause is only recorded.
thread_local bool t_quiet;

// Standard error, or nothing during a quiet load.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...)
{
    if (t_quiet) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void clear_error()
{
    t_last_error[0] = '\0';
    t_mark = yaml_mark_t{};
}

// Records why the load failed, unless a cause is already recorded: the first
// one is the closest to the fault.
__attribute__((format(printf, 1, 2))) void record_error(const char* format, ...)
{
    if (t_last_error[0] != '\0') {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(t_last_error, sizeof t_last_error, format, arguments);
    va_end(arguments);
}

// Writes "[yaml] <text>" to standard error in full and records the text
// (cut to fit) as the cause, at the position of the event being loaded.
__attribute__((format(printf, 1, 2))) void report(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    if (!t_quiet) {
        fputs("[yaml] ", stderr);
        vfprintf(stderr, format, arguments);
        fputc('\n', stderr);
    }
    char text[400];
    vsnprintf(text, sizeof text, format, again);
    va_end(again);
    va_end(arguments);
    record_error("line %zu, column %zu: %s", t_mark.line + 1, t_mark.column + 1, text);
}

// libyaml's own account of its failure into text; false when it records none.
bool parser_problem(const yaml_parser_t& parser, char* text, size_t size)
{
    const char* problem = parser.problem != nullptr ? parser.problem : "unknown problem";
    switch (parser.error) {
    case YAML_NO_ERROR:
        return false;
    case YAML_MEMORY_ERROR:
        snprintf(text, size, "libyaml ran out of memory");
        return true;
    case YAML_READER_ERROR:
        if (parser.problem_value != -1) {
            snprintf(text, size, "byte %zu: %s (#%X)", parser.problem_offset + 1, problem,
                     static_cast<unsigned>(parser.problem_value));
        } else {
            snprintf(text, size, "byte %zu: %s", parser.problem_offset + 1, problem);
        }
        return true;
    default:
        if (parser.context != nullptr) {
            snprintf(text, size, "line %zu, column %zu: %s %s (line %zu, column %zu)", parser.problem_mark.line + 1,
                     parser.problem_mark.column + 1, problem, parser.context, parser.context_mark.line + 1,
                     parser.context_mark.column + 1);
        } else {
            snprintf(text, size, "line %zu, column %zu: %s", parser.problem_mark.line + 1,
                     parser.problem_mark.column + 1, problem);
        }
        return true;
    }
}

// Writes the message as report does, then libyaml's account of the failure on
// an added line; that account is the recorded cause.
void report_parser_failure(const yaml_parser_t& parser, const char* message)
{
    char problem[400];
    const bool known = parser_problem(parser, problem, sizeof problem);
    if (known) {
        record_error("%s", problem);
    }
    report("%s", message);
    if (known) {
        say("[yaml] %s\n", problem);
    }
}

enum class load_mode { mapping, sequence };
enum class step { go_on, stop, fail };

struct loader {
    yaml_parser_t* parser;
    ptree* root;
    uint32_t open_collections;
    uint64_t alias_nodes;
    size_t bytes_read; // up to the end of the event being loaded
    yaml_mark_t key_mark; // where the pending key of the innermost mapping starts
};

void set_functions(ptree* node)
{
    node->dup_func = yaml_dup_node_value_func;
    node->free_func = yaml_free_node_value_func;
}

uint32_t mark_number(size_t zero_based)
{
    return zero_based < UINT32_MAX ? static_cast<uint32_t>(zero_based + 1) : UINT32_MAX;
}

// Files where the child's text starts, and where its key starts for the
// levels a dotted key made on the way from node (those without a place yet).
void set_marks(ptree* child, const ptree* node, const yaml_mark_t& at, const yaml_mark_t& key_at)
{
    if (child == nullptr) {
        return;
    }
    child->line = mark_number(at.line);
    child->column = mark_number(at.column);
    for (ptree* level = child->parent; level != nullptr && level != node && level->line == 0; level = level->parent) {
        level->line = mark_number(key_at.line);
        level->column = mark_number(key_at.column);
    }
}

// Levels a key path adds below a node: its segments up to the first empty one.
uint32_t path_depth(const char* path)
{
    uint32_t levels = 0;
    while (*path != '\0' && *path != '.') {
        ++levels;
        const char* dot = strchr(path, '.');
        if (dot == nullptr) {
            break;
        }
        path = dot + 1;
    }
    return levels;
}

bool too_deep(uint32_t depth)
{
    if (depth <= k_max_depth) {
        return false;
    }
    report("Document nested deeper than %u levels", k_max_depth);
    return true;
}

// The number of nodes below the node and how many levels they reach.
void measure(const ptree* node, uint32_t depth, uint64_t* count, uint32_t* height)
{
    if (depth > *height) {
        *height = depth;
    }
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ++*count;
        measure(static_cast<const ptree*>(node->children.data[i].value), depth + 1, count, height);
    }
}

// Adds a valueless node at the path, at depth levels below the root, placed
// where the event being loaded starts.
ptree* add_collection_node(const loader& ld, ptree* node, const char* path, uint32_t depth)
{
    if (too_deep(depth)) {
        return nullptr;
    }
    ptree* child = ptree_add_node(node, path, nullptr);
    if (child != nullptr) {
        set_functions(child);
        set_marks(child, node, t_mark, ld.key_mark);
    }
    return child;
}

// Adds a node holding a copy of the text; the entry is dropped when the copy
// or the node cannot be made. False only when the node would lie too deep.
bool add_scalar(const loader& ld, ptree* node, const char* path, uint32_t depth, const char* text)
{
    if (too_deep(depth)) {
        return false;
    }
    set_marks(yaml_set_value(node, path, text), node, t_mark, ld.key_mark);
    return true;
}

// Adds a node at the path holding copies of the children of the node that
// the alias names, the name being a dotted path from the document root.
bool copy_alias(loader& ld, ptree* node, const char* path, uint32_t depth, const char* name)
{
    const ptree* found = ptree_get_node(ld.root, name);
    if (found == nullptr) {
        report("Failed to copy ptree \"%s\" (yaml anchor failed)", name);
        say("[yaml] Possible solution: References need to be defined before they are used.\n");
        return false;
    }
    if (too_deep(depth)) {
        return false;
    }
    ptree* copy = ptree_add_node(node, path, nullptr);
    if (copy != nullptr) {
        set_functions(copy);
        set_marks(copy, node, t_mark, ld.key_mark);
        // Measured once the new node is in place: it may lie inside the
        // subtree it copies.
        uint64_t count = 0;
        uint32_t height = 0;
        measure(found, 0, &count, &height);
        if (too_deep(depth + height)) {
            return false;
        }
        const uint64_t budget = k_alias_nodes_floor + k_alias_nodes_per_byte * ld.bytes_read;
        if (ld.alias_nodes + count > budget) {
            report("Aliases would copy more than %llu nodes into a document of %zu bytes",
                   static_cast<unsigned long long>(budget), ld.bytes_read);
            return false;
        }
        ld.alias_nodes += count;
        if (ptree_duplicate_children_into_existing_node(copy, found)) {
            return true;
        }
    }
    report("Failed to duplicate tree (anchor copy failed)");
    say("[yaml] Make sure you're not using the same key more than once\n");
    return false;
}

bool load_into_ptree(loader& ld, ptree* node, uint32_t depth, load_mode mode);

// Loads the collection that starts with the current event into a new node at
// the path.
bool load_collection(loader& ld, ptree* node, const char* path, uint32_t depth, load_mode mode)
{
    ptree* child = add_collection_node(ld, node, path, depth);
    return child != nullptr && load_into_ptree(ld, child, depth, mode);
}

// Handles one event in mapping mode. key is the pending key or null; it is
// taken over, and released when used.
step on_mapping_event(loader& ld, ptree* node, uint32_t depth, const yaml_event_t& event, char** key)
{
    switch (event.type) {
    case YAML_SCALAR_EVENT: {
        const char* text = reinterpret_cast<const char*>(event.data.scalar.value);
        if (*key == nullptr) {
            *key = malloc_string(text);
            if (*key == nullptr) {
                record_error("out of memory");
                return step::fail;
            }
            ld.key_mark = event.start_mark;
            return step::go_on;
        }
        bool ok = add_scalar(ld, node, *key, depth + path_depth(*key), text);
        free_string(*key);
        *key = nullptr;
        return ok ? step::go_on : step::fail;
    }
    case YAML_MAPPING_START_EVENT:
    case YAML_SEQUENCE_START_EVENT: {
        const bool mapping = event.type == YAML_MAPPING_START_EVENT;
        if (*key == nullptr) {
            if (mapping) {
                return step::go_on;
            }
            report("Received sequence start without a key");
            return step::fail;
        }
        bool ok = load_collection(ld, node, *key, depth + path_depth(*key),
                                  mapping ? load_mode::mapping : load_mode::sequence);
        free_string(*key);
        *key = nullptr;
        return ok ? step::go_on : step::fail;
    }
    case YAML_ALIAS_EVENT: {
        if (*key == nullptr) {
            return step::go_on;
        }
        const char* name = reinterpret_cast<const char*>(event.data.alias.anchor);
        bool ok = copy_alias(ld, node, *key, depth + path_depth(*key), name);
        free_string(*key);
        *key = nullptr;
        return ok ? step::go_on : step::fail;
    }
    default:
        return step::fail;
    }
}

// Handles one event in sequence mode; items are keyed by their position,
// which counts an item even when its node cannot be added, so later items
// keep the keys of their place in the document.
step on_sequence_event(loader& ld, ptree* node, uint32_t depth, const yaml_event_t& event, uint32_t* position)
{
    char path[16];
    snprintf(path, sizeof path, "%u", static_cast<unsigned>(*position));
    switch (event.type) {
    case YAML_SCALAR_EVENT:
        ++*position;
        return add_scalar(ld, node, path, depth + 1, reinterpret_cast<const char*>(event.data.scalar.value))
                   ? step::go_on
                   : step::fail;
    case YAML_MAPPING_START_EVENT:
        ++*position;
        return load_collection(ld, node, path, depth + 1, load_mode::mapping) ? step::go_on : step::fail;
    case YAML_SEQUENCE_START_EVENT:
        report("Received sequence start without a key");
        return step::fail;
    case YAML_ALIAS_EVENT:
        ++*position;
        return copy_alias(ld, node, path, depth + 1, reinterpret_cast<const char*>(event.data.alias.anchor))
                   ? step::go_on
                   : step::fail;
    default:
        return step::fail;
    }
}

// Loads events into the node, which lies depth levels below the root, until
// the end of the current mapping or sequence. Nodes added before a failure
// stay; the caller destroys the whole tree.
bool load_into_ptree(loader& ld, ptree* node, uint32_t depth, load_mode mode)
{
    yaml_event_t event;
    if (!yaml_parser_parse(ld.parser, &event)) {
        char message[32];
        snprintf(message, sizeof message, "Parser error: %d", static_cast<int>(ld.parser->error));
        report_parser_failure(*ld.parser, message);
        return false;
    }
    char* key = nullptr;
    uint32_t position = 0;
    step result = step::go_on;
    while (result == step::go_on) {
        t_mark = event.start_mark;
        ld.bytes_read = event.end_mark.index;
        switch (event.type) {
        case YAML_STREAM_START_EVENT:
        case YAML_DOCUMENT_START_EVENT:
        case YAML_DOCUMENT_END_EVENT:
            break;
        case YAML_STREAM_END_EVENT:
            result = step::stop;
            break;
        case YAML_MAPPING_END_EVENT:
        case YAML_SEQUENCE_END_EVENT:
            if (ld.open_collections > 0) {
                --ld.open_collections;
            }
            result = step::stop;
            break;
        case YAML_NO_EVENT:
            report_parser_failure(*ld.parser, "Syntax error in yaml document");
            result = step::fail;
            break;
        case YAML_MAPPING_START_EVENT:
        case YAML_SEQUENCE_START_EVENT:
            // Refused before reading on: libyaml's scanner slows down with
            // every open flow collection.
            if (too_deep(++ld.open_collections)) {
                result = step::fail;
                break;
            }
            [[fallthrough]];
        case YAML_SCALAR_EVENT:
        case YAML_ALIAS_EVENT:
            result = mode == load_mode::mapping ? on_mapping_event(ld, node, depth, event, &key)
                                                : on_sequence_event(ld, node, depth, event, &position);
            break;
        default:
            report("Unknown error");
            result = step::fail;
            break;
        }
        yaml_event_delete(&event);
        if (result == step::go_on) {
            // A failure here shows up as an empty event.
            (void)yaml_parser_parse(ld.parser, &event);
        }
    }
    free_string(key);
    return result == step::stop;
}

} // namespace

extern "C" {

TARROW_API void yaml_init(void) { list_init_list(&g_open_docs); }

TARROW_API void yaml_deinit(void) { list_clear(&g_open_docs); }

TARROW_API ptree* yaml_create(void) { return ptree_create(nullptr); }

TARROW_API ptree* yaml_load(const char* path)
{
    clear_error();
    int not_regular = 0;
    const int fd = open_regular_file(path, &not_regular);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        fprintf(stderr, "Failed to open file \"%s\"\n", path);
        if (not_regular) {
            fputs("[yaml] Not a regular file\n", stderr);
            record_error("\"%s\" is not a regular file", path);
        } else {
            char text[128];
            record_error("cannot open \"%s\": %s", path, strerror_r(error, text, sizeof text));
        }
        return nullptr;
    }
    ptree* document = yaml_load_from_stream(file);
    fclose(file);
    return document;
}

TARROW_API ptree* yaml_load_from_stream(FILE* file)
{
    clear_error();
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
        record_error("out of memory");
        return nullptr;
    }
    yaml_parser_set_input_file(&parser, file);
    ptree* root = ptree_create(nullptr);
    if (root == nullptr) {
        yaml_parser_delete(&parser);
        record_error("out of memory");
        return nullptr;
    }
    set_functions(root);
    root->line = 1;
    root->column = 1;

    // Filled out of key order, and put in order once at the end.
    ptree_fill_begin(root);
    loader ld{&parser, root, 0, 0, 0, yaml_mark_t{}};
    bool loaded = load_into_ptree(ld, root, 0, load_mode::mapping);
    yaml_parser_delete(&parser);
    if (!loaded) {
        say("Syntax error: Failed to parse YAML.\n");
        record_error("Syntax error: Failed to parse YAML.");
        ptree_destroy(root);
        return nullptr;
    }
    ptree_fill_finish(root);
    if (list_push(&g_open_docs, root) == nullptr) {
        record_error("out of memory");
        ptree_destroy(root);
        return nullptr;
    }
    return root;
}

TARROW_API ptree* yaml_load_from_stream_quietly(FILE* file)
{
    t_quiet = true;
    ptree* document = yaml_load_from_stream(file);
    t_quiet = false;
    return document;
}

TARROW_API void yaml_destroy(ptree* document)
{
    if (document == nullptr) {
        return;
    }
    list_erase_element(&g_open_docs, document);
    ptree_destroy(document);
}

TARROW_API ptree* yaml_get_node(ptree* node, const char* path) { return ptree_get_node(node, path); }

TARROW_API const char* yaml_get_value(ptree* node, const char* path)
{
    const ptree* found = ptree_get_node(node, path);
    return found != nullptr ? static_cast<const char*>(found->value) : nullptr;
}

TARROW_API uint32_t yaml_get_hash(const ptree* node)
{
    return node->parent != nullptr ? map_find_element(&node->parent->children, node) : 0;
}

TARROW_API ptree* yaml_set_value(ptree* node, const char* path, const char* value)
{
    char* copy = nullptr;
    if (value != nullptr) {
        copy = malloc_string(value);
        if (copy == nullptr) {
            return nullptr;
        }
    }
    ptree* child = ptree_add_node(node, path, copy);
    if (child == nullptr) {
        free_string(copy);
        return nullptr;
    }
    set_functions(child);
    return child;
}

TARROW_API int yaml_remove_value(ptree* node, const char* path) { return ptree_remove_node(node, path); }

TARROW_API void* yaml_dup_node_value_func(void* value) { return malloc_string(static_cast<const char*>(value)); }

TARROW_API void yaml_free_node_value_func(void* value) { free_string(value); }

TARROW_API int yaml_get_mark(const ptree* node, uint32_t* line, uint32_t* column)
{
    if (node == nullptr || node->line == 0) {
        return 0;
    }
    if (line != nullptr) {
        *line = node->line;
    }
    if (column != nullptr) {
        *column = node->column;
    }
    return 1;
}

TARROW_API const char* yaml_last_error(void) { return t_last_error[0] != '\0' ? t_last_error : nullptr; }

} // extern "C"
