// IrregularRows: the shapes alone, from the load's pass over the rows without any column to watch.
#include "engine/formats/delimited/IrregularRows.h"

#include "engine/formats/delimited/DelimitedRowPass.h"

namespace IrregularRows {

IrregularRowScan scan(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields) {
    return DelimitedRowPass::run(data, offsets, lengths, delimiter, headerFields, {}).shapes;
}

}  // namespace IrregularRows
