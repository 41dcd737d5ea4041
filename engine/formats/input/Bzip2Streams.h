// Bzip2Streams: a bzip2 file of several streams (as pbzip2 writes, or `cat a.bz2 b.bz2` makes)
// decoded on every core. Each stream starts on a byte boundary with "BZh", the block size digit
// and the 48-bit block magic, so the file can be cut at those marks without decoding it; pieces of
// a few streams are decoded at once (OrderedBlockPipeline) and appended to the output in order.
// A mark found inside a stream, a stream too large for a piece, or damage is caught when its piece
// is taken, and the rest of the file is decoded in order from there: the output is always what a
// single decoder gives, and damage is reported at the same offset.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/formats/input/GrowingBuffer.h"

namespace Bzip2Streams {

// Offset of the first stream mark after `from` in `file`, or file.size() when there is none.
std::uint64_t nextStreamMark(std::string_view file, std::uint64_t from);

// Decodes the whole bzip2 file `file` into `output`, its streams on `threads` threads when
// it holds several. `decoded` is set, before each commit, to the offset in `file` up to which the
// output is complete. Throws TabularEngineError for damaged or truncated data.
void decode(std::string_view file, GrowingBuffer& output, std::uint64_t& decoded, unsigned threads);

}  // namespace Bzip2Streams
