// ColumnEvidence: what the cells of one column seen so far say about its type. Inference fills
// it from a sample of rows; the confirmation pass goes on from there over every row. Once a flag
// is cleared its test no longer runs, and a column with an identifier-like value is settled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        hasValue = true;
        // Only a text of 16 bytes or more, or one that starts with '0' and a second byte other
        // than '.', can be identifier-like: most cells are ruled out without a call.
        if (mayBeIdentifier(text) &&
            (TabularEngine::isLeadingZeroNumeric(text) || TabularEngine::isLongNumericID(text))) {
            identifierLike = true;
            allInteger = false;
            allDecimal = false;
        } else if (allInteger && TabularEngine::isStrictInteger(text)) {
            // A strict integer is a strict decimal too.
        } else {
            allInteger = false;
            if (allDecimal && !TabularEngine::isStrictDecimal(text)) allDecimal = false;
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

namespace TabularEngine {

// The evidence of the rows inferColumnTypes samples, one entry per header.
std::vector<ColumnEvidence> sampledColumnEvidence(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                                  const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                                  const RowLengths& rowLengths);

}  // namespace TabularEngine
