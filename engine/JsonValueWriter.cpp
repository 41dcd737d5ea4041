// Compact, key-sorted JSON output of on-demand values. Members are written straight to the
// output in input order; only an object whose keys arrive out of order (or repeated) is moved
// through a scratch copy and rewritten sorted.
#include "engine/JsonValueWriter.h"

#include <algorithm>

#include "engine/JsonTokenReader.h"
#include "engine/JsonWriter.h"

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

error_code JsonValueWriter::writeValue(JsonOutput& out, ondemand::value& value) { return writeValueAt(out, value, 0); }

// Nested objects use deeper levels, so after a successful write levels_[0] still holds the
// outermost object's members, already sorted and without repeats. `keys` is left untouched on
// failure.
error_code JsonValueWriter::writeObject(JsonOutput& out, ondemand::object& object, std::vector<std::string_view>* keys) {
    const error_code error = writeObjectAt(out, object, 0);
    if (error == simdjson::SUCCESS && keys) {
        keys->clear();
        for (const Member& member : levels_[0]) keys->push_back(member.key);
    }
    return error;
}

// Dispatches on the type and recurses through writeArrayAt and writeObjectAt, each passing depth +
// 1. Strings are unescaped and then escaped again, so different spellings of the same text come
// out alike; numbers, booleans and null are copied as written once checked.
error_code JsonValueWriter::writeValueAt(JsonOutput& out, ondemand::value& value, std::size_t depth) {
    ondemand::json_type type{};
    if (error_code error = value.type().get(type)) return error;
    switch (type) {
        case ondemand::json_type::object: {
            ondemand::object object;
            if (error_code error = value.get_object().get(object)) return error;
            return writeObjectAt(out, object, depth);
        }
        case ondemand::json_type::array: {
            ondemand::array array;
            if (error_code error = value.get_array().get(array)) return error;
            return writeArrayAt(out, array, depth);
        }
        case ondemand::json_type::string: {
            std::string_view text;
            if (error_code error = JsonTokenReader::string(value, text)) return error;
            JsonWriter::appendQuoted(out, text);
            return simdjson::SUCCESS;
        }
        default: {
            std::string_view token;
            if (error_code error = JsonTokenReader::literal(value, type, token)) return error;
            out.append(token);
            return simdjson::SUCCESS;
        }
    }
}

// Arrays need no Member list, but they still add to the depth, so an object inside an array at
// depth 0 uses levels_[2] when that array is itself an element of another, and levels_[1]
// otherwise.
error_code JsonValueWriter::writeArrayAt(JsonOutput& out, ondemand::array& array, std::size_t depth) {
    out.push_back('[');
    bool first = true;
    for (auto element : array) {
        ondemand::value value;
        if (error_code error = std::move(element).get(value)) return error;
        if (!first) out.push_back(',');
        first = false;
        if (error_code error = writeValueAt(out, value, depth + 1)) return error;
    }
    out.push_back(']');
    return simdjson::SUCCESS;
}

error_code JsonValueWriter::writeObjectAt(JsonOutput& out, ondemand::object& object, std::size_t depth) {
    if (levels_.size() <= depth) levels_.resize(depth + 1);  // a deque keeps outer levels in place
    // This reference is held across the recursive writes below, which may grow levels_; a vector
    // of vectors could move its elements and leave it dangling.
    std::vector<Member>& members = levels_[depth];
    members.clear();
    out.push_back('{');
    const std::size_t contentStart = out.size();
    bool ascending = true;
    for (auto result : object) {
        ondemand::field field;
        if (error_code error = std::move(result).get(field)) return error;
        std::string_view key;
        if (error_code error = JsonTokenReader::key(field, key)) return error;
        if (!members.empty()) {
            // Equality counts as out of order too, so a repeated key also reaches sortMembers,
            // which drops the earlier value.
            if (key <= members.back().key) ascending = false;
            out.push_back(',');
        }
        const std::size_t begin = out.size();
        JsonWriter::appendQuoted(out, key);
        out.push_back(':');
        if (error_code error = writeValueAt(out, field.value(), depth + 1)) return error;
        // The end is taken after the value is written, because a nested object may have been
        // shortened by its own sort.
        members.push_back({key, begin, out.size()});
    }
    if (!ascending) sortMembers(out, contentStart, members);
    out.push_back('}');
    return simdjson::SUCCESS;
}

void JsonValueWriter::sortMembers(JsonOutput& out, std::size_t contentStart, std::vector<Member>& members) {
    // One scratch string serves all depths: nested objects finish sorting before their parent
    // starts, and the copy is not needed after this call.
    reordered_.assign(out.view().substr(contentStart));
    // Equal keys stay in input order, so the last of each run is the value that wins.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return a.key != b.key ? a.key < b.key : a.begin < b.begin;
    });
    out.truncate(contentStart);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Skips all but the last of a run. For {"b":1,"a":2,"b":3} the sorted order is a, b (1), b
        // (3); the first b is passed over and {"a":2,"b":3} remains.
        if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
        const Member& member = members[i];
        if (kept > 0) out.push_back(',');
        const std::size_t begin = out.size();
        // Member offsets count from the start of the output, the copy from contentStart, hence the
        // subtraction.
        out.append(reordered_.data() + (member.begin - contentStart), member.end - member.begin);
        // `kept` never exceeds i, so this overwrites only entries that have already been read.
        members[kept++] = {member.key, begin, out.size()};
    }
    members.resize(kept);
}
