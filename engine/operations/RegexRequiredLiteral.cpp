// The pattern reader behind requiredRegexLiteral: one left-to-right pass over ICU's syntax that
// splits the top level into atoms and their quantifiers.
#include "engine/operations/RegexRequiredLiteral.h"

#include <cctype>
#include <optional>

namespace {
// Single-character escapes that take no argument and stand for something other than a literal.
constexpr std::string_view kClassEscapes = "dDsSwWbBAZzGhHvVRXnrtfea";
// Escapes that stand for themselves: ASCII punctuation.
bool isEscapablePunctuation(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }
// Characters that are literals when written plainly.
bool isPlainLiteral(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20) return false;
    return std::string_view("\\^$.|?*+()[]{}#").find(c) == std::string_view::npos;
}

class PatternReader {
public:
    explicit PatternReader(std::string_view pattern) : pattern_(pattern) {}

    std::optional<std::string> longestRun() {
        while (at_ < pattern_.size()) {
            std::optional<char> literal;
            if (!readAtom(literal)) return std::nullopt;
            if (!applyQuantifier(literal)) return std::nullopt;
        }
        endRun();
        return best_;
    }

private:
    // Reads one atom; `literal` holds its character when it is one plain ASCII character.
    bool readAtom(std::optional<char>& literal) {
        const char c = pattern_[at_];
        if (c == '|') return false;
        if (c == '\\') return readEscape(literal);
        if (c == '(') return skipGroup();
        if (c == '[') return skipClass();
        if (c == '{' || c == '}' || c == ')' || c == '?' || c == '*' || c == '+' || c == '#') return false;
        ++at_;
        if (isPlainLiteral(c)) {
            literal = c;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            while (at_ < pattern_.size() && (static_cast<unsigned char>(pattern_[at_]) & 0xC0) == 0x80) ++at_;
        }
        return true;  // '^', '$', '.', control and non-ASCII characters: not kept
    }

    bool readEscape(std::optional<char>& literal) {
        if (at_ + 1 >= pattern_.size()) return false;
        const char next = pattern_[at_ + 1];
        at_ += 2;
        if (isEscapablePunctuation(next)) {
            literal = next;
            return true;
        }
        return kClassEscapes.find(next) != std::string_view::npos;
    }

    // Skips a group with what it holds; groups are never looked into. Inline flags and other
    // "(?" forms change how the rest reads, so they are not understood.
    bool skipGroup() {
        if (at_ + 1 < pattern_.size() && pattern_[at_ + 1] == '?') return false;
        int depth = 0;
        while (at_ < pattern_.size()) {
            const char c = pattern_[at_];
            if (c == '\\') {
                if (at_ + 1 < pattern_.size() && pattern_[at_ + 1] == 'Q') return false;
                at_ += 2;
                continue;
            }
            if (c == '[') {
                if (!skipClass()) return false;
                continue;
            }
            ++at_;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return true;
        }
        return false;
    }

    // Skips a set, nested sets included.
    bool skipClass() {
        int depth = 0;
        while (at_ < pattern_.size()) {
            const char c = pattern_[at_];
            if (c == '\\') {
                if (at_ + 1 < pattern_.size() && pattern_[at_ + 1] == 'Q') return false;
                at_ += 2;
                continue;
            }
            ++at_;
            if (c == '[') {
                ++depth;
                if (at_ < pattern_.size() && pattern_[at_] == '^') ++at_;
                if (at_ < pattern_.size() && pattern_[at_] == ']') ++at_;  // a leading ']' is a member
            } else if (c == ']' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    // Reads the quantifier after an atom, if any, and adds the atom's character to the run or
    // ends the run.
    bool applyQuantifier(std::optional<char> literal) {
        const char q = at_ < pattern_.size() ? pattern_[at_] : '\0';
        if (q == '?' || q == '*' || q == '{' || q == '+') {
            if (q == '{') {
                const std::size_t close = pattern_.find('}', at_);
                if (close == std::string_view::npos) return false;
                at_ = close + 1;
            } else {
                ++at_;
            }
            if (at_ < pattern_.size() && (pattern_[at_] == '?' || pattern_[at_] == '+')) ++at_;  // lazy or possessive
            if (q == '+' && literal) run_ += *literal;  // at least once: the character is there
            endRun();
            return true;
        }
        if (literal) {
            run_ += *literal;
        } else {
            endRun();
        }
        return true;
    }

    void endRun() {
        if (run_.size() > best_.size()) best_ = run_;
        run_.clear();
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
    std::string run_;   // the run being read
    std::string best_;  // the longest finished run
};
}  // namespace

std::string requiredRegexLiteral(std::string_view pattern) {
    return PatternReader(pattern).longestRun().value_or(std::string());
}
