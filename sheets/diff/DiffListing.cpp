/*
 * Indexes a comparison result once, so that the list can later filter and size rows by lookup.
 * build() and rowText() both take their cells from shownRow() and use the same separator, which
 * keeps the stored lengths in step with the texts.
 */
#include "sheets/diff/DiffListing.h"

#include <string_view>

namespace {
constexpr std::string_view kCellSeparator = " | ";

// Characters (code points) of UTF-8 text: every byte that does not continue a sequence.
std::uint32_t characterCount(std::string_view text) {
    std::uint32_t count = 0;
    // Continuation bytes have the form 10xxxxxx: "é" is C3 A9, and A9 & C0 is 80, so it counts
    // once.
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}
}  // namespace

std::shared_ptr<const DiffListing> DiffListing::build(CSVDiffResult result) {
    auto listing = std::make_shared<DiffListing>();
    listing->result = std::move(result);
    const std::vector<DiffRowItem>& items = listing->result.items;
    listing->rowTextLengths.resize(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        const DiffRowItem& item = items[position];
        listing->itemsOfKind[static_cast<std::size_t>(item.kind)].push_back(static_cast<std::uint32_t>(position));
        const RowCells* cells = shownRow(item);
        // Skipped items keep the 0 that resize() gave them. An empty row must stop here, as size()
        // - 1 below would wrap around.
        if (!cells || cells->empty()) continue;
        // Cells "7", "ab" and "" give two separators of 3 characters plus 3 characters of text: 9.
        std::uint32_t length = static_cast<std::uint32_t>(kCellSeparator.size() * (cells->size() - 1));
        for (const std::string& cell : *cells) length += characterCount(cell);
        listing->rowTextLengths[position] = length;
    }
    return listing;
}

// The pointer is borrowed from the item and is null for a modified item or one with neither row.
const RowCells* shownRow(const DiffRowItem& item) {
    if (item.kind == DiffRowKind::modified) return nullptr;
    if (item.rightRow) return item.rightRow.get();
    return item.leftRow.get();
}

QString rowText(const DiffRowItem& item) {
    const RowCells* cells = shownRow(item);
    if (!cells) return QString();
    QString text;
    for (std::size_t i = 0; i < cells->size(); ++i) {
        if (i > 0) text += QLatin1StringView(kCellSeparator.data(), static_cast<qsizetype>(kCellSeparator.size()));
        text += QString::fromStdString((*cells)[i]);
    }
    return text;
}

QString shownCellValue(const std::string& value) {
    return value.empty() ? QStringLiteral("∅") : QString::fromStdString(value);
}
