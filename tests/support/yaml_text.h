// A YAML document from text in memory: how tests give settings and plugin
// lists without writing a file.
#ifndef TARROW_TESTS_SUPPORT_YAML_TEXT_H
#define TARROW_TESTS_SUPPORT_YAML_TEXT_H

#include <stdio.h>

#include <string>

#include "tarrow/yaml.h"

namespace tarrow_test {

// A YAML document parsed from text (destroy with yaml_destroy), or null.
inline ptree* parse(const std::string& text)
{
    FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (stream == nullptr) {
        return nullptr;
    }
    ptree* doc = yaml_load_from_stream(stream);
    fclose(stream);
    return doc;
}

} // namespace tarrow_test

#endif
