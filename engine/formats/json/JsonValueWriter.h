// JsonValueWriter: writes a value that simdjson reads on demand as compact JSON, with the keys of
// every object sorted by code point (UTF-8 byte order) and a repeated key reduced to its last
// value. Strings are escaped like JsonWriter's; numbers keep the exact text the input wrote.
//
// Writing walks every token, so it also checks the value: any JSON error stops it and is returned.
// Nesting deeper than kMaxDepth levels (simdjson's own limit) is such an error (DEPTH_ERROR):
// writing recurses once per level, and the cap keeps that within a small thread stack.
// An object's members are gathered first and then written in key order. Objects of one file
// mostly repeat one key sequence, so the order and the escaped keys of the previous object at the
// same depth are reused when its keys come again. One writer is not shared between threads.
//
//     JsonValueWriter writer;
//     JsonOutput out;
//     if (writer.writeValue(out, value) == simdjson::SUCCESS) use(out.view());
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "engine/formats/json/JsonOutput.h"

class JsonValueWriter {
public:
    // The most arrays and objects nested in one document: simdjson counts the document's own
    // level as 1 and needs every depth below DEFAULT_MAX_DEPTH.
    static constexpr std::size_t kMaxDepth = simdjson::DEFAULT_MAX_DEPTH - 1;

    // Appends `value` to `out`. On failure `out` may hold a partial text; the error is returned.
    // `depth` is the number of arrays and objects around `value` in its document.
    simdjson::error_code writeValue(JsonOutput& out, simdjson::ondemand::value& value, std::size_t depth = 0);
    // Appends `object` to `out`. When `keys` is given it receives the object's distinct keys in
    // ascending order; the views stay valid while the document is being read.
    simdjson::error_code writeObject(JsonOutput& out, simdjson::ondemand::object& object,
                                     std::vector<std::string_view>* keys = nullptr);
    // True when the last object writeObject wrote had the same keys, in the same input order, as
    // the object it wrote before.
    bool keysRepeated() const { return !levels_.empty() && levels_[0].repeated; }

private:
    enum class Kind : std::uint8_t {
        plainString,  // text is a string that needs no escape
        string,       // text is the unescaped string, to be escaped
        literal,      // text is a number, true, false or null token
        nested,       // an array or object, written to the level's nested output
    };

    // One member of an object being read.
    struct Member {
        std::string_view key;       // unescaped key
        std::string_view text;      // string or literal text
        std::size_t begin = 0;      // nested: start of the written value in Level::nested
        std::size_t end = 0;        // nested: end of the written value
        Kind kind = Kind::literal;  // how the value is stored
    };

    // The state of the objects at one nesting depth.
    struct Level {
        std::vector<Member> members;          // members of the object being read, in input order
        JsonOutput nested;                    // written arrays and objects among those members
        std::vector<std::string> orderKeys;   // the key sequence that `order` was made for
        std::vector<std::uint32_t> order;     // members to write, in output order (repeats dropped)
        std::vector<std::string> quotedKeys;  // per entry of `order`: its key escaped, quoted, with ':'
        bool repeated = false;                // the last object had the key sequence of the one before
    };

    simdjson::error_code writeValueAt(JsonOutput& out, simdjson::ondemand::value& value, std::size_t depth);
    simdjson::error_code writeObjectAt(JsonOutput& out, simdjson::ondemand::object& object, std::size_t depth);
    simdjson::error_code writeArrayAt(JsonOutput& out, simdjson::ondemand::array& array, std::size_t depth);
    // Makes level.order and level.quotedKeys fit the key sequence of level.members.
    static void prepareOrder(Level& level);
    Level& levelAt(std::size_t depth);

    std::deque<Level> levels_;  // by nesting depth; a deque keeps outer levels in place as it grows
};
