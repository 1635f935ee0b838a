// Test helper: renders a property tree as sorted lines "path" or
// "path=value" (values read as strings), so trees compare as plain lists
// whatever their hash order. Keys are the nodes' own key texts; for a node
// without one the name is recovered from a list of candidates.
#ifndef TARROW_TESTS_PTREE_LISTING_H
#define TARROW_TESTS_PTREE_LISTING_H

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tarrow/hash.h"
#include "tarrow/ptree.h"

namespace tarrow_test {

inline uint32_t key_hash(const char* key) { return hash_jenkins_oaat(key, static_cast<int32_t>(strlen(key))); }

// Names the keys of the listing: the given words and the numbers 0 to 999.
class key_names {
public:
    key_names(std::initializer_list<const char*> words)
    {
        for (const char* word : words) {
            names_[key_hash(word)] = word;
        }
        for (int i = 0; i < 1000; ++i) {
            std::string number = std::to_string(i);
            names_.emplace(key_hash(number.c_str()), number);
        }
    }

    std::string name(uint32_t hash) const
    {
        auto found = names_.find(hash);
        if (found != names_.end()) {
            return found->second;
        }
        char text[16];
        snprintf(text, sizeof text, "#%08x", hash);
        return text;
    }

private:
    std::map<uint32_t, std::string> names_;
};

inline void list_into(const ptree* node, const std::string& prefix, const key_names& names,
                      std::vector<std::string>& lines)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        const ptree* child = static_cast<const ptree*>(node->children.data[i].value);
        // The key's text where the node keeps it, else the name recovered from its hash.
        const std::string key = child->key != nullptr ? child->key : names.name(node->children.data[i].hash);
        std::string path = prefix.empty() ? key : prefix + "." + key;
        lines.push_back(child->value != nullptr ? path + "=" + static_cast<const char*>(child->value) : path);
        list_into(child, path, names, lines);
    }
}

// Every node below the given one, in path order; the node itself is not listed.
inline std::vector<std::string> listing(const ptree* node, const key_names& names)
{
    std::vector<std::string> lines;
    list_into(node, "", names, lines);
    // Each node before its children: "a=1", "a.b", then "ab".
    auto order = [](std::string line) {
        std::replace(line.begin(), line.end(), '=', '\x01');
        std::replace(line.begin(), line.end(), '.', '\x02');
        return line;
    };
    std::sort(lines.begin(), lines.end(),
              [&](const std::string& left, const std::string& right) { return order(left) < order(right); });
    return lines;
}

// True when every child's parent pointer leads back to its parent.
inline bool parents_consistent(const ptree* node)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        const ptree* child = static_cast<const ptree*>(node->children.data[i].value);
        if (child->parent != node || !parents_consistent(child)) {
            return false;
        }
    }
    return true;
}

} // namespace tarrow_test

#endif
