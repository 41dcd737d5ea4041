// Empty columns: which columns hold no text in any row, for hiding them. One pass over the rows
// on every core; a range stops reading once each of its columns has shown a text.
//
//     std::vector<bool> empty = emptyColumns(*dataset);   // empty[c]: column c is empty everywhere
#pragma once

#include <vector>

#include "engine/core/TabularDataset.h"

// One flag per column: true when the column's cell is the empty text in every row (a dataset
// without rows has only empty columns). Cells beyond the header count are not columns.
std::vector<bool> emptyColumns(const TabularDataset& dataset);
