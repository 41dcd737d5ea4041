// The column-addressing options of the row selection: --where filters, --sort keys and
// --columns, read against a loaded dataset's headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/MultiKeySorting.h"

class CommandLine;

// A column given by 0-based index or by header name (the index wins when the text is a whole
// number); a UsageError naming `option` when no header has that name.
std::int64_t resolveColumnArgument(const TabularDataset& dataset, const std::string& text, const std::string& option);
// One --where "COLUMN OP VALUE", checked against the column's type; a UsageError when malformed.
ColumnFilter parseWhereArgument(const TabularDataset& dataset, const std::string& text);
// Every --where of the command line, in order.
std::vector<ColumnFilter> whereFilters(const TabularDataset& dataset, const CommandLine& commandLine);
// Every --sort of the command line as keys, in order; --descending turns the first key around
// unless it names its direction.
std::vector<SortKey> sortKeys(const TabularDataset& dataset, const CommandLine& commandLine);
// The columns of --columns, in order; none when the option is absent.
std::vector<std::int64_t> chosenColumns(const TabularDataset& dataset, const CommandLine& commandLine);
