// DateKey: a small fixed-format reader; no locale and no allocation, as it runs once per cell.
#include "engine/operations/DateKey.h"

#include <algorithm>

namespace {
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `at`; false when they are not all digits.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // The length check comes before any character is read, so a text that ends too early yields
    // false and leaves `value` untouched.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so a leap day falls at the end of its year; January and
    // February belong to the year before.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates towards zero, so negative years are shifted by 399 to round down: y = -1
    // gives era -1 and yearOfEra 399, never a negative year of era.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 itself, era 4 and dayOfEra 135080 give 584388 + 135080 - 719468 = 0.
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// `month` must be 1 to 12, as it indexes the table; parse checks that first.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads a zone at `at` (Z, ±HH, ±HHMM or ±HH:MM) into its offset from UTC; false when the rest
// of the text is not exactly one.
bool readZone(std::string_view text, std::size_t at, std::int64_t& offset) {
    // Without a zone `offset` keeps the caller's 0, so the time counts as UTC.
    if (at == text.size()) return true;
    if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size();
    if (text[at] != '+' && text[at] != '-') return false;
    int hours = 0;
    int minutes = 0;
    if (!readDigits(text, at + 1, 2, hours)) return false;
    std::size_t next = at + 3;
    if (next < text.size() && text[next] == ':') ++next;
    if (next < text.size() && !readDigits(text, next, 2, minutes)) return false;
    if (next < text.size()) next += 2;
    if (next != text.size() || hours > 23 || minutes > 59) return false;
    // The sign covers the minutes too: -03:30 is -210 minutes.
    offset = (text[at] == '-' ? -1 : 1) * (hours * kMicrosPerHour + minutes * kMicrosPerMinute);
    return true;
}
}  // namespace

// The span starts at the UTC instant in microseconds and is as long as the last unit written: a
// day, minute, second or fraction of a second.
std::optional<DateSpan> DateKey::parse(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The order matters: the size check guards text[4] and text[7], and the month check guards
    // daysInMonth.
    if (!readDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !readDigits(text, 5, 2, month) ||
        text[7] != '-' || !readDigits(text, 8, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    std::int64_t start = daysFromCivil(year, month, day) * kMicrosPerDay;
    std::int64_t length = kMicrosPerDay;
    std::size_t at = 10;
    std::int64_t offset = 0;
    if (at < text.size() && (text[at] == 'T' || text[at] == 't' || text[at] == ' ')) {
        int hours = 0;
        int minutes = 0;
        if (!readDigits(text, at + 1, 2, hours) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !readDigits(text, at + 4, 2, minutes) || hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        start += hours * kMicrosPerHour + minutes * kMicrosPerMinute;
        length = kMicrosPerMinute;
        at += 6;
        int seconds = 0;
        if (at < text.size() && text[at] == ':') {
            // Second 60 is accepted for leap seconds and lands on the next minute's start.
            if (!readDigits(text, at + 1, 2, seconds) || seconds > 60) return std::nullopt;
            start += seconds * kMicrosPerSecond;
            length = kMicrosPerSecond;
            at += 3;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                std::int64_t fraction = 0;
                std::int64_t scale = kMicrosPerSecond;
                ++at;
                const std::size_t digitsStart = at;
                for (; at < text.size() && isDigit(text[at]); ++at) {
                    // Digits after the sixth are consumed but ignored. For ".25" the fraction is
                    // 250000 and the scale ends at 10000, which becomes the length.
                    if (scale > 1) {
                        scale /= 10;
                        fraction += (text[at] - '0') * scale;
                    }
                }
                if (at == digitsStart) return std::nullopt;
                start += fraction;
                length = std::max<std::int64_t>(scale, 1);
            }
        }
    }
    if (!readZone(text, at, offset)) return std::nullopt;
    // 12:00+02:00 becomes 10:00 UTC. A date without a time may carry a zone as well.
    start -= offset;
    return DateSpan{start, start + length};
}
