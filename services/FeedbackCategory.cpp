// The text values of the feedback categories.
#include "services/FeedbackCategory.h"

// Maps each category to its text in one switch, and finds a category from text by running that
// mapping over the list of categories.
QString textValue(FeedbackCategory category) {
    switch (category) {
        case FeedbackCategory::bugReport: return QStringLiteral("Bug Report");
        case FeedbackCategory::featureRequest: return QStringLiteral("Feature Request");
        case FeedbackCategory::formatCompatibility: return QStringLiteral("Format Compatibility");
        case FeedbackCategory::general: return QStringLiteral("General");
    }
    return QString();
}

std::optional<FeedbackCategory> feedbackCategory(const QString& text) {
    for (FeedbackCategory category : allFeedbackCategories) {
        // The comparison is exact, so "bug report" in lower case finds nothing.
        if (textValue(category) == text) return category;
    }
    return std::nullopt;
}
