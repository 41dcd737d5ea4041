// RegexProblem: why a search pattern is not a valid regular expression, in ICU's words, so the
// search field can say so while the filter (which treats it as matching nothing) runs on.
#pragma once

#include <QString>

namespace RegexProblem {
// Empty when `pattern` compiles as an ICU regular expression (case-insensitive, as the search
// uses it); otherwise a sentence naming ICU's reason and where in the pattern it lies.
QString describe(const QString& pattern);
}  // namespace RegexProblem
