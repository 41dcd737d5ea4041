// The logistics sample: zero-padded ids, ZIP codes with leading zeros, 18-digit tracking numbers,
// decimals, dates, booleans, text and a column with blanks, to exercise type inference.
#include "engine/formats/SampleDatasetGenerator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <new>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/formats/TabularEngine.h"

namespace {
// Builds a made-up shipment table as CSV text in which each field is computed from the row number
// alone, so the same row count gives the same bytes on every run. One row writer serves two
// outputs: a single buffer allocated up front, and a stream of pieces handed to a callback. The
// dataset entry point fills the buffer and passes it to the engine's loader as CSV. The column
// order here has to match the order in which the row writer appends its fields.
constexpr std::string_view kHeaderLine =
    "shipment_id,tracking_number,origin_zip,dest_zip,carrier,status,weight_kg,cost_usd,ship_date,is_priority,"
    "warehouse_code\n";
// An upper bound, since the buffer filler copies rows without checking the space left. With row
// numbers of up to six digits a row takes at most 100 bytes, LF included; longer numbers widen
// both id columns, and 14 digits reach 114. Raise it when a column or a longer table entry is
// added.
constexpr std::int64_t kReservedBytesPerRow = 115;

// The row writer indexes these tables with literal moduli (6, 5, 8, 9), so changing a table's
// length means changing its modulus too.
constexpr std::array<std::string_view, 6> kCarriers = {"UPS", "FedEx", "DHL", "USPS", "Maersk", "OnTrac"};
constexpr std::array<std::string_view, 5> kStatuses = {"Delivered", "In Transit", "Out for Delivery", "Customs Hold",
                                                       "Label Created"};
constexpr std::array<std::string_view, 8> kOriginZips = {"02138", "07030", "01002", "06511",
                                                         "08540", "03101", "04101", "05401"};
constexpr std::array<std::string_view, 8> kDestinationZips = {"02110", "07302", "10001", "94107",
                                                              "98101", "60601", "78701", "30303"};
constexpr std::array<std::string_view, 5> kWarehouseCodes = {"WH-001", "WH-002", "WH-007", "WH-012", "WH-019"};
constexpr std::array<std::string_view, 9> kShipDates = {"2026-11-01", "2026-11-05", "2026-11-12",
                                                        "2026-11-19", "2026-11-26", "2026-12-01",
                                                        "2026-12-05", "2026-12-10", "2026-12-12"};

constexpr std::size_t kStreamPieceBytes = 1u << 20;

// Appends row i (1-based) with its LF to `out`. Every product is taken of i reduced first, so no
// row number overflows (17 × i mod 450 equals 17 × (i mod 450) mod 450).
void appendRow(std::string& out, std::int64_t i) {
    char numbers[96];
    // Tenths, from 5 to 454, printed as 0.5 to 45.4; row 1 gives 17 + 5 = 22, hence 2.2.
    const std::int64_t weight = (17 * (i % 450)) % 450 + 5;
    // Cents, from 495 to 18994; row 1 gives 29 + 495 = 524, hence 5.24.
    const std::int64_t cost = (29 * (i % 18500)) % 18500 + 495;
    std::snprintf(numbers, sizeof numbers, "%08lld,900719925474%06lld,", static_cast<long long>(i),
                  static_cast<long long>(i));
    out += numbers;
    out += kOriginZips[static_cast<std::size_t>(i % 8)];
    out += ',';
    // 3 shares no factor with 8, so all eight destinations occur, each paired with one fixed
    // origin: row 1 takes entry 3, row 3 entry 1.
    out += kDestinationZips[static_cast<std::size_t>((3 * (i % 8)) % 8)];
    out += ',';
    out += kCarriers[static_cast<std::size_t>(i % 6)];
    out += ',';
    out += kStatuses[static_cast<std::size_t>((7 * (i % 5)) % 5)];
    std::snprintf(numbers, sizeof numbers, ",%lld.%lld,%lld.%02lld,", static_cast<long long>(weight / 10),
                  static_cast<long long>(weight % 10), static_cast<long long>(cost / 100),
                  static_cast<long long>(cost % 100));
    out += numbers;
    out += kShipDates[static_cast<std::size_t>(i % 9)];
    out += i % 5 == 0 ? ",true," : ",false,";
    // Every 25th row leaves the last field empty; its comma is already written, so the field count
    // stays the same.
    if (i % 25 != 0) out += kWarehouseCodes[static_cast<std::size_t>(i % 5)];
    out += '\n';
}
}  // namespace

namespace SampleDatasetGenerator {

ByteBuffer generateLogisticsCSVData(std::int64_t rowCount) {
    // A negative count yields the header alone.
    const std::int64_t rows = std::max<std::int64_t>(rowCount, 0);
    if (static_cast<std::uint64_t>(rows) > (SIZE_MAX - kHeaderLine.size()) / kReservedBytesPerRow)
        throw std::bad_alloc();
    ByteBuffer buffer =
        ByteBuffer::allocate(kHeaderLine.size() + static_cast<std::size_t>(rows * kReservedBytesPerRow));
    char* out = buffer.mutableData();
    std::memcpy(out, kHeaderLine.data(), kHeaderLine.size());
    std::size_t used = kHeaderLine.size();
    std::string line;
    line.reserve(kReservedBytesPerRow);
    for (std::int64_t i = 1; i <= rows; ++i) {
        line.clear();
        appendRow(line, i);
        std::memcpy(out + used, line.data(), line.size());
        used += line.size();
    }
    // Gives up the reserved tail, which holds no row data.
    buffer.truncate(used);
    return buffer;
}

void writeLogisticsCSV(std::int64_t rowCount, const std::function<void(std::string_view)>& write) {
    std::string piece;
    // Room for one row past the threshold, because the size is tested only after a row is
    // appended.
    piece.reserve(kStreamPieceBytes + kReservedBytesPerRow);
    piece.append(kHeaderLine);
    for (std::int64_t i = 1; i <= rowCount; ++i) {
        appendRow(piece, i);
        // Pieces are cut only after a whole row. The callback must use or copy its view before
        // returning, as the string is then cleared and refilled.
        if (piece.size() >= kStreamPieceBytes) {
            write(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) write(piece);
}

DatasetPtr generateLogisticsDataset(std::int64_t rowCount) {
    ByteBuffer data = generateLogisticsCSVData(rowCount);
    return TabularEngine::loadData(std::move(data), std::nullopt,
                                   "logistics_" + std::to_string(rowCount) + "_sample.csv", TabularFormat::csv);
}

}  // namespace SampleDatasetGenerator
