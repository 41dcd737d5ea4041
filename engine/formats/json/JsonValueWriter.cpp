// Compact, key-sorted JSON output of on-demand values: gather an object's members, then write
// them in key order; arrays are written as they are read.
#include "engine/formats/json/JsonValueWriter.h"

#include <algorithm>
#include <numeric>

#include "engine/formats/json/JsonByteOps.h"
#include "engine/formats/json/JsonTokenReader.h"
#include "engine/formats/json/JsonWriter.h"

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

// Levels are added on demand and kept for the writer's life, so their key order and buffers carry
// over to later objects. One call may add several, since arrays use up a depth without asking for
// a level. writeObjectAt holds its Level& while nested values come back here, so existing elements
// must not move.
JsonValueWriter::Level& JsonValueWriter::levelAt(std::size_t depth) {
    while (levels_.size() <= depth) levels_.emplace_back();
    return levels_[depth];
}

// `depth` feeds both the nesting cap and the choice of level. cellText passes 1, so an object in a
// cell uses levels_[1] and leaves the key order kept in levels_[0] alone.
error_code JsonValueWriter::writeValue(JsonOutput& out, ondemand::value& value, std::size_t depth) {
    return writeValueAt(out, value, depth);
}

error_code JsonValueWriter::writeObject(JsonOutput& out, ondemand::object& object,
                                        std::vector<std::string_view>* keys) {
    const error_code error = writeObjectAt(out, object, 0);
    if (error == simdjson::SUCCESS && keys) {
        // Nested values use deeper levels, so levels_[0] still describes the object just written.
        // Going through `order` drops repeats: {"b":1,"a":2,"b":3} has order [1,2] and gives a, b.
        // On failure `keys` is left untouched.
        const Level& level = levels_[0];
        keys->clear();
        for (std::uint32_t index : level.order) keys->push_back(level.members[index].key);
    }
    return error;
}

error_code JsonValueWriter::writeValueAt(JsonOutput& out, ondemand::value& value, std::size_t depth) {
    ondemand::json_type type{};
    if (error_code error = value.type().get(type)) return error;
    switch (type) {
        case ondemand::json_type::object: {
            // `depth` counts the containers around this one, so at kMaxDepth it would be one too
            // many.
            if (depth >= kMaxDepth) return simdjson::DEPTH_ERROR;
            ondemand::object object;
            if (error_code error = value.get_object().get(object)) return error;
            return writeObjectAt(out, object, depth);
        }
        case ondemand::json_type::array: {
            if (depth >= kMaxDepth) return simdjson::DEPTH_ERROR;
            ondemand::array array;
            if (error_code error = value.get_array().get(array)) return error;
            return writeArrayAt(out, array, depth);
        }
        case ondemand::json_type::string: {
            std::string_view text;
            bool plain = false;
            if (error_code error = JsonTokenReader::string(value, text, &plain)) return error;
            if (plain)
                out.appendQuoted(text);
            else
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

// Elements go straight to `out` because their order is the input's, so a failure leaves the text
// written so far. Objects in one array share the level at depth + 1: in [{"a":1},{"a":2}] the
// second reuses the order made for the first.
error_code JsonValueWriter::writeArrayAt(JsonOutput& out, ondemand::array& array, std::size_t depth) {
    out.push_back('[');
    bool first = true;
    for (auto element : array) {
        if (error_code error = element.error()) return error;
        ondemand::value& value = element.value_unsafe();
        if (!first) out.push_back(',');
        first = false;
        if (error_code error = writeValueAt(out, value, depth + 1)) return error;
    }
    out.push_back(']');
    return simdjson::SUCCESS;
}

error_code JsonValueWriter::writeObjectAt(JsonOutput& out, ondemand::object& object, std::size_t depth) {
    Level& level = levelAt(depth);
    // Only the previous object's members and nested text are dropped; orderKeys, order and
    // quotedKeys stay for the comparison below.
    level.members.clear();
    level.nested.truncate(0);
    // Compare the keys with the previous object's as they come; most objects repeat them.
    bool repeated = true;
    for (auto result : object) {
        if (error_code error = result.error()) return error;
        ondemand::field& field = result.value_unsafe();  // checked above; a copy would cost more
        // Filled in place: a member assembled on the stack and then copied stalls the store.
        const std::size_t position = level.members.size();
        // The reference survives the recursion below, because nested objects fill the members of
        // deeper levels, not this vector.
        Member& member = level.members.emplace_back();
        if (error_code error = JsonTokenReader::key(field, member.key)) return error;
        repeated = repeated && position < level.orderKeys.size() &&
                   member.key.size() == level.orderKeys[position].size() &&
                   JsonByteOps::equal(member.key.data(), level.orderKeys[position].data(), member.key.size());
        ondemand::value& value = field.value();
        ondemand::json_type type{};
        if (error_code error = value.type().get(type)) return error;
        if (type == ondemand::json_type::string) {
            bool plain = false;
            if (error_code error = JsonTokenReader::string(value, member.text, &plain)) return error;
            member.kind = plain ? Kind::plainString : Kind::string;
        } else if (type == ondemand::json_type::object || type == ondemand::json_type::array) {
            member.kind = Kind::nested;
            // Offsets stay right even if the buffer moves while later members are appended. For
            // {"a":[1],"b":{}} nested holds [1]{}, with a at 0 to 3 and b at 3 to 5.
            member.begin = level.nested.size();
            if (error_code error = writeValueAt(level.nested, value, depth + 1)) return error;
            member.end = level.nested.size();
        } else {
            member.kind = Kind::literal;
            if (error_code error = JsonTokenReader::literal(value, type, member.text)) return error;
        }
    }
    // The count matters too: keys a, b after a, b, c match at each position, yet the old order
    // would index a third member.
    level.repeated = repeated && level.members.size() == level.orderKeys.size();
    if (!level.repeated) prepareOrder(level);

    out.push_back('{');
    // Walks `order`, not `members`, so an overridden value is read and checked but not written.
    for (std::size_t i = 0; i < level.order.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append(level.quotedKeys[i]);
        const Member& member = level.members[level.order[i]];
        switch (member.kind) {
            case Kind::plainString: out.appendQuoted(member.text); break;
            case Kind::string: JsonWriter::appendQuoted(out, member.text); break;
            case Kind::literal: out.append(member.text); break;
            case Kind::nested: out.append(level.nested.view().substr(member.begin, member.end - member.begin)); break;
        }
    }
    out.push_back('}');
    return simdjson::SUCCESS;
}

void JsonValueWriter::prepareOrder(Level& level) {
    const std::vector<Member>& members = level.members;
    // Owned copies, since the member views end with their document while the next comparison may
    // come from another one.
    level.orderKeys.resize(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) level.orderKeys[i].assign(members[i].key);
    level.order.resize(members.size());
    std::iota(level.order.begin(), level.order.end(), 0u);
    // Finding no neighbour pair with a >= b proves the keys strictly ascending, hence free of
    // repeats, and the input order can stand.
    const bool ascending = std::adjacent_find(members.begin(), members.end(), [](const Member& a, const Member& b) {
                               return a.key >= b.key;
                           }) == members.end();
    if (!ascending) {
        // Equal keys keep input order, so the last of each run is the value that wins.
        std::stable_sort(level.order.begin(), level.order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return members[a].key < members[b].key; });
        // Compacts in place; `kept` never passes i, so unread entries stay intact. Keys b, a, b
        // sort to [1,0,2]; entry 0 is followed by an equal key and dropped, leaving [1,2].
        std::size_t kept = 0;
        for (std::size_t i = 0; i < level.order.size(); ++i) {
            const bool overridden =
                i + 1 < level.order.size() && members[level.order[i + 1]].key == members[level.order[i]].key;
            if (!overridden) level.order[kept++] = level.order[i];
        }
        level.order.resize(kept);
    }
    // Built after the repeats are gone, so that quotedKeys[i] belongs to order[i], as
    // writeObjectAt expects.
    level.quotedKeys.resize(level.order.size());
    for (std::size_t i = 0; i < level.order.size(); ++i) {
        std::string& quoted = level.quotedKeys[i];
        quoted.clear();
        JsonWriter::appendQuoted(quoted, members[level.order[i]].key);
        quoted.push_back(':');
    }
}
