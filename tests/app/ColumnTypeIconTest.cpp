// Each column type has its symbol, and each symbol draws an icon.
#include <gtest/gtest.h>

#include <string>

#include "ui/ColumnTypeIcon.h"

TEST(ColumnTypeIcon, EveryTypeHasASymbolThatDraws) {
    EXPECT_EQ(std::string(ColumnTypeIcon::symbolName(ColumnType::idLeadingZero)), "number.square.fill");
    for (ColumnType type : kAllColumnTypes) EXPECT_FALSE(ColumnTypeIcon::icon(type).isNull()) << textValue(type);
}
