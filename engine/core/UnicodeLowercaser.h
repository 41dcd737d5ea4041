// UnicodeLowercaser: full Unicode lower-casing in the root locale (no Turkish or Lithuanian
// rules), UTF-8 in and out, into a buffer reused from call to call. ASCII texts skip ICU.
#pragma once

#include <string>
#include <string_view>

struct UCaseMap;

class UnicodeLowercaser {
public:
    UnicodeLowercaser();
    ~UnicodeLowercaser();
    UnicodeLowercaser(const UnicodeLowercaser&) = delete;
    UnicodeLowercaser& operator=(const UnicodeLowercaser&) = delete;

    // The lower-case form of `text` (valid UTF-8); the view lives until the next call.
    std::string_view lower(std::string_view text);

private:
    UCaseMap* caseMap_;   // ICU case mapper for the root locale; null when ICU failed to open it
    std::string buffer_;  // the last result
};
