// Transcoding: text in any encoding ICU knows, converted once to UTF-8 so that every engine sees
// UTF-8 and nothing else. Runs on every core where the encoding allows the text to be cut:
// single-byte encodings anywhere, UTF-16 and UTF-32 between code units (never inside a surrogate
// pair), the other ASCII-based ones after a line feed; stateful encodings in one piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/ByteBuffer.h"

namespace Transcoding {

// `bytes` in `encoding` as UTF-8; bytes the encoding cannot map become U+FFFD. A byte-order mark
// becomes the UTF-8 one. Throws TabularEngineError for a name ICU does not know. Pieces of at
// least `minPiece` bytes go to the engine's threads (smaller in tests, to cut the text often).
inline constexpr std::size_t kMinPiece = std::size_t{2} << 20;
ByteBuffer toUtf8(std::string_view bytes, const std::string& encoding, std::size_t minPiece = kMinPiece);

}  // namespace Transcoding
