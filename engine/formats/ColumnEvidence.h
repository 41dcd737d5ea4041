// ColumnEvidence: what the cells of one column seen so far say about its type. Inference fills
// it from a sample of rows; the confirmation pass goes on from there over every row. Once a flag
// is cleared its test no longer runs, and a column with an identifier-like value is settled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/ColumnType.h"
#include "engine/core/RowIndexLists.h"
#include "engine/core/TabularFormat.h"
#include "engine/formats/ColumnTypeInference.h"

struct ColumnEvidence {
    bool hasValue = false;        // some cell is not empty
    bool identifierLike = false;  // some cell is a leading-zero number or a long numeric id
    bool allInteger = true;       // every other non-empty cell is a strict integer
    bool allDecimal = true;       // every other non-empty cell is a strict decimal
    bool allBoolean = true;       // every non-empty cell is true/false/yes/no in any case
    bool allDate = true;          // every non-empty cell starts like an ISO date

    // Nothing a further cell holds can change the decision any more.
    bool settled() const { return identifierLike; }

    static bool isBooleanWord(std::string_view text) {
        if (text.size() < 2 || text.size() > 5) return false;
        char lowered[5];
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        }
        const std::string_view word(lowered, text.size());
        return word == "true" || word == "false" || word == "yes" || word == "no";
    }

    // Only an identifier-like value can still change the decision: every other test has failed.
    bool onlyIdentifiersMatter() const {
        return hasValue && !identifierLike && !allInteger && !allDecimal && !allBoolean && !allDate;
    }

    static bool mayBeIdentifier(std::string_view text) {
        return text.size() >= 16 || (text.size() >= 2 && text[0] == '0' && text[1] != '.');
    }

    // observe(text), with the common case of a text column inline.
    void observeQuickly(std::string_view text) {
        if (onlyIdentifiersMatter() && !mayBeIdentifier(text)) return;
        observe(text);
    }

    void observe(std::string_view text) {
        if (text.empty()) return;
        // Only a text of 16 bytes or more, or one that starts with '0' and a second byte other
        // than '.', can be identifier-like: most cells are ruled out without a call.
        const bool identifier = mayBeIdentifier(text) &&
                                (TabularEngine::isLeadingZeroNumeric(text) || TabularEngine::isLongNumericID(text));
        // The integer and decimal tests run only while their flags stand, as the sample's do.
        const bool integer = !identifier && allInteger && TabularEngine::isStrictInteger(text);
        const bool decimal = !identifier && !integer && allDecimal && TabularEngine::isStrictDecimal(text);
        take(text, NumericVerdict{identifier, integer, integer || decimal});
    }

    // What the identifier, integer and decimal tests say of one text.
    struct NumericVerdict {
        bool identifier;  // isLeadingZeroNumeric or isLongNumericID
        bool integer;     // isStrictInteger
        bool decimal;     // isStrictDecimal
    };

    // The three tests at once for a text of 1 to 16 bytes followed by at least 16 - size readable
    // bytes (a ByteBuffer's padding): one 16-byte load and a few bit operations instead of a walk
    // per test. Gives what the TabularEngine predicates give; longer texts take the predicates.
    static NumericVerdict numericVerdictOfShortText(const char* text, std::size_t size);

    // observe(text) for a non-empty text with 16 readable bytes from its start.
    void observePadded(std::string_view text) {
        if (text.size() > 16) return observe(text);
        take(text, numericVerdictOfShortText(text.data(), text.size()));
    }

    // Records a non-empty text whose numeric tests gave `verdict`.
    void take(std::string_view text, NumericVerdict verdict) {
        hasValue = true;
        if (verdict.identifier) {
            identifierLike = true;
            allInteger = false;
            allDecimal = false;
        } else if (allInteger && verdict.integer) {
            // A strict integer is a strict decimal too.
        } else {
            allInteger = false;
            if (allDecimal && !verdict.decimal) allDecimal = false;
        }
        if (allBoolean && !isBooleanWord(text)) allBoolean = false;
        if (allDate && !TabularEngine::isISODateLike(text)) allDate = false;
    }

    // Adds what another part of the rows said.
    void merge(const ColumnEvidence& other) {
        hasValue = hasValue || other.hasValue;
        identifierLike = identifierLike || other.identifierLike;
        allInteger = allInteger && other.allInteger;
        allDecimal = allDecimal && other.allDecimal;
        allBoolean = allBoolean && other.allBoolean;
        allDate = allDate && other.allDate;
    }

    ColumnType decide() const {
        if (!hasValue) return ColumnType::string;
        if (identifierLike) return ColumnType::idLeadingZero;
        if (allBoolean) return ColumnType::boolean;
        if (allInteger) return ColumnType::integer;
        if (allDecimal) return ColumnType::doubleValue;
        if (allDate) return ColumnType::date;
        return ColumnType::string;
    }
};

inline ColumnEvidence::NumericVerdict ColumnEvidence::numericVerdictOfShortText(const char* text, std::size_t size) {
#if defined(__SSE2__)
    // Bit i of `digits` and `dots` tells what byte i is, for the text's bytes only.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const unsigned inText = (1u << size) - 1;
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit)) & inText;
    const unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) & inText;
    // The body is the text after an optional leading '-'.
    const unsigned negative = text[0] == '-' ? 1u : 0u;
    const unsigned body = inText & ~negative;
    const std::size_t bodySize = size - negative;
    const bool leadingZero = bodySize >= 2 && text[negative] == '0';
    NumericVerdict verdict;
    verdict.identifier = digits == inText && (size >= 16 || (size >= 2 && text[0] == '0'));
    verdict.integer = body != 0 && digits == body && bodySize <= 15 && !leadingZero;
    // Digits and at most one dot, at least one digit; without a dot the integer limits hold.
    verdict.decimal = body != 0 && digits != 0 && (digits | dots) == body && (dots & (dots - 1)) == 0 &&
                      (dots != 0 || verdict.integer);
    return verdict;
#else
    const std::string_view whole(text, size);
    return {
        mayBeIdentifier(whole) && (TabularEngine::isLeadingZeroNumeric(whole) || TabularEngine::isLongNumericID(whole)),
        TabularEngine::isStrictInteger(whole), TabularEngine::isStrictDecimal(whole)};
#endif
}

namespace TabularEngine {

// The evidence of the rows inferColumnTypes samples, one entry per header.
std::vector<ColumnEvidence> sampledColumnEvidence(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                                  const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                                  const RowLengths& rowLengths);

}  // namespace TabularEngine
