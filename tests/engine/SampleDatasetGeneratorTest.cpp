/*
 * Pins the generated logistics sample to exact text for a few rows, then checks how a large sample
 * looks once loaded as a dataset. Both rest on the output depending only on the row count, so a
 * change to the generated values or their sequence breaks the literals here.
 */
#include <gtest/gtest.h>

#include "engine/formats/SampleDatasetGenerator.h"

TEST(SampleDatasetGenerator, FirstRowsAreExact) {
    const ByteBuffer one = SampleDatasetGenerator::generateLogisticsCSVData(1);
    EXPECT_EQ(one.view(),
              "shipment_id,tracking_number,origin_zip,dest_zip,carrier,status,weight_kg,cost_usd,ship_date,"
              "is_priority,warehouse_code\n"
              "00000001,900719925474000001,07030,94107,FedEx,Out for Delivery,2.2,5.24,2026-11-05,false,WH-002\n");

    DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(25);
    // Row indices start at 0 after the header, so index 4 is shipment 00000005.
    EXPECT_EQ(dataset->rawRowSlice(4),
              "00000005,900719925474000005,03101,30303,OnTrac,Delivered,9.0,6.40,2026-12-01,true,WH-001");
    // The trailing comma shows that this row's warehouse_code is empty.
    EXPECT_EQ(dataset->rawRowSlice(24).substr(dataset->rawRowSlice(24).size() - 6), ",true,");
}

TEST(SampleDatasetGenerator, FiftyThousandRowDataset) {
    DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(50000);
    EXPECT_EQ(dataset->rowCount(), 50000);
    EXPECT_EQ(dataset->columnCount(), 11);
    EXPECT_EQ(dataset->fileName, "logistics_50000_sample.csv");
    EXPECT_EQ(dataset->fileURL, std::nullopt);
    EXPECT_EQ(dataset->format, TabularFormat::csv);
    EXPECT_EQ(dataset->delimiter, ',');
    // A second, separate run must match the bytes held by the dataset, which shows that no state
    // carries over between runs.
    const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(50000);
    EXPECT_EQ(dataset->fileSizeBytes, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(dataset->data.view(), bytes.view()) << "the same row count gives the same bytes";

    // Identifier columns must not become numbers: 07030 would lose its zero, and
    // 900719925474000001 is beyond what a double holds exactly.
    std::vector<std::string> types;
    for (ColumnType type : dataset->columnTypes) types.emplace_back(textValue(type));
    EXPECT_EQ(types, (std::vector<std::string>{"ID (Zero-Preserved)", "ID (Zero-Preserved)", "ID (Zero-Preserved)",
                                               "ID (Zero-Preserved)", "String", "String", "Double", "Double", "Date",
                                               "Bool", "String"}));
}
