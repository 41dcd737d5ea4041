// JsonValueWriter: writes a value that simdjson reads on demand as compact JSON, with the keys of
// every object sorted by code point (UTF-8 byte order) and a repeated key reduced to its last
// value. Strings are escaped like JsonWriter's; numbers keep the exact text the input wrote.
//
// Writing walks every token, so it also checks the value: any JSON error stops it and is returned.
// One writer keeps its scratch space between calls; it is not shared between threads.
//
//     JsonValueWriter writer;
//     JsonOutput out;
//     if (writer.writeValue(out, value) == simdjson::SUCCESS) use(out.view());
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "engine/JsonOutput.h"

class JsonValueWriter {
public:
    // Appends `value` to `out`. On failure `out` holds a partial text and the error is returned.
    simdjson::error_code writeValue(JsonOutput& out, simdjson::ondemand::value& value);
    // Appends `object` to `out`. When `keys` is given it receives the object's distinct keys in
    // ascending order; the views stay valid while the document is being read.
    simdjson::error_code writeObject(JsonOutput& out, simdjson::ondemand::object& object,
                                     std::vector<std::string_view>* keys = nullptr);

private:
    // One written member of an object under construction.
    struct Member {
        std::string_view key;  // unescaped key
        std::size_t begin;     // offset in the output of its "key":value text
        std::size_t end;       // offset just past that text
    };

    simdjson::error_code writeValueAt(JsonOutput& out, simdjson::ondemand::value& value, std::size_t depth);
    simdjson::error_code writeObjectAt(JsonOutput& out, simdjson::ondemand::object& object, std::size_t depth);
    simdjson::error_code writeArrayAt(JsonOutput& out, simdjson::ondemand::array& array, std::size_t depth);
    // Rewrites the members written from `contentStart` on in ascending key order, last value of a
    // repeated key only; `members` is left holding the kept members in that order.
    void sortMembers(JsonOutput& out, std::size_t contentStart, std::vector<Member>& members);

    std::deque<std::vector<Member>> levels_;  // members of the object open at each nesting depth
    std::string reordered_;                   // copy of an object's members while they are sorted
};
