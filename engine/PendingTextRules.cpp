// Straightforward versions of the text order and the number rule until the fast ones land.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "engine/NumberRule.h"
#include "engine/TextOrder.h"

namespace TextOrder {
int compare(std::string_view a, std::string_view b) { return a.compare(b); }
}  // namespace TextOrder

namespace NumberRule {
std::optional<double> parse(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}
}  // namespace NumberRule
