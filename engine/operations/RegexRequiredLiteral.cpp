// The pattern reader behind requiredRegexLiteral and anchoredRegexLiterals: one left-to-right
// pass over ICU's syntax that splits the top level into atoms with their quantifiers; the
// literals are then read off that list.
#include "engine/operations/RegexRequiredLiteral.h"

#include <cctype>
#include <optional>
#include <vector>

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

// One top-level atom as far as literals go.
struct Atom {
    enum class Kind {
        once,        // the character `c`, exactly once
        onceOrMore,  // the character `c`, at least once
        other,       // anything else: a set, a group, '.', an escape, a character that may be missing
        start,       // an unquantified '^' opening the pattern
        end,         // an unquantified '$' closing the pattern
    };
    Kind kind;
    char c = 0;
};

class PatternReader {
public:
    explicit PatternReader(std::string_view pattern) : pattern_(pattern) {}

    // The pattern's atoms, or nothing when the pattern is not understood.
    std::optional<std::vector<Atom>> atoms() {
        std::vector<Atom> atoms;
        while (at_ < pattern_.size()) {
            const std::size_t atomStart = at_;
            std::optional<char> literal;
            if (!readAtom(literal)) return std::nullopt;
            const std::optional<char> quantifier = readQuantifier();
            if (quantifier == '\0') return std::nullopt;  // a quantifier not understood
            const char first = pattern_[atomStart];
            if (!quantifier && atomStart == 0 && first == '^') {
                atoms.push_back({Atom::Kind::start});
            } else if (!quantifier && at_ == pattern_.size() && first == '$' && at_ == atomStart + 1) {
                atoms.push_back({Atom::Kind::end});
            } else if (literal && !quantifier) {
                atoms.push_back({Atom::Kind::once, *literal});
            } else if (literal && quantifier == '+') {
                atoms.push_back({Atom::Kind::onceOrMore, *literal});
            } else {
                atoms.push_back({Atom::Kind::other});
            }
        }
        return atoms;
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

    // The quantifier after an atom ('?', '*', '+' or '{'), none, or '\0' when not understood;
    // a lazy or possessive mark after it is skipped.
    std::optional<char> readQuantifier() {
        const char q = at_ < pattern_.size() ? pattern_[at_] : '\0';
        if (q != '?' && q != '*' && q != '{' && q != '+') return std::nullopt;
        if (q == '{') {
            const std::size_t close = pattern_.find('}', at_);
            if (close == std::string_view::npos) return '\0';
            at_ = close + 1;
        } else {
            ++at_;
        }
        if (at_ < pattern_.size() && (pattern_[at_] == '?' || pattern_[at_] == '+')) ++at_;
        return q;
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
};
}  // namespace

std::string requiredRegexLiteral(std::string_view pattern) {
    const std::optional<std::vector<Atom>> atoms = PatternReader(pattern).atoms();
    if (!atoms) return {};
    std::string best;
    std::string run;
    const auto endRun = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    for (const Atom& atom : *atoms) {
        if (atom.kind == Atom::Kind::once || atom.kind == Atom::Kind::onceOrMore) run += atom.c;
        if (atom.kind != Atom::Kind::once) endRun();  // at least once: the character is there, the run ends
    }
    endRun();
    return best;
}

AnchoredRegexLiterals anchoredRegexLiterals(std::string_view pattern) {
    const std::optional<std::vector<Atom>> atoms = PatternReader(pattern).atoms();
    AnchoredRegexLiterals anchored;
    if (!atoms || atoms->empty()) return anchored;
    if (atoms->front().kind == Atom::Kind::start) {
        for (std::size_t i = 1; i < atoms->size(); ++i) {
            const Atom& atom = (*atoms)[i];
            if (atom.kind != Atom::Kind::once && atom.kind != Atom::Kind::onceOrMore) break;
            anchored.prefix += atom.c;
            if (atom.kind == Atom::Kind::onceOrMore) break;
        }
    }
    if (atoms->back().kind == Atom::Kind::end) {
        for (std::size_t i = atoms->size() - 1; i-- > 0 && (*atoms)[i].kind == Atom::Kind::once;) {
            anchored.suffix.insert(anchored.suffix.begin(), (*atoms)[i].c);
        }
    }
    return anchored;
}
