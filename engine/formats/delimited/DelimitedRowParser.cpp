// Field parsing of one delimited row with the dialect's rules and UTF-8 repair of every field.
// Used for the header line, by TabularDataset::row and by type inference.
#include "engine/core/DelimitedDialect.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/core/Utf8.h"

namespace TabularEngine {

std::vector<std::string> parseDelimitedRow(std::string_view data, std::int64_t start, std::int64_t end,
                                           std::uint8_t delimiter, std::int64_t expectedColumns) {
    std::vector<std::string> fields;
    if (expectedColumns > 0) fields.reserve(static_cast<std::size_t>(expectedColumns));
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(data.size()));
    thread_local std::string unescaped;  // reused for quoted fields with doubled quotes
    if (start < end) {
        DelimitedDialect::forEachField(data.data(), static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                                       static_cast<char>(delimiter), DelimitedDialect::MemchrSearch{},
                                       [&](const DelimitedDialect::RawField& field) {
                                           fields.push_back(Utf8::repaired(DelimitedDialect::text(field, unescaped)));
                                           return false;
                                       });
    }
    if (expectedColumns > 0 && static_cast<std::int64_t>(fields.size()) < expectedColumns) {
        fields.resize(static_cast<std::size_t>(expectedColumns));
    }
    return fields;
}

}  // namespace TabularEngine
