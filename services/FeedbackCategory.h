// FeedbackCategory: what a feedback message is about. Its identifier is its text value, which is
// what the request carries and what the category menu shows.
#pragma once

#include <QString>
#include <array>
#include <optional>

enum class FeedbackCategory {
    bugReport,            // "Bug Report"
    featureRequest,       // "Feature Request"
    formatCompatibility,  // "Format Compatibility"
    general,              // "General"
};

// Every category, in menu order.
inline constexpr std::array<FeedbackCategory, 4> allFeedbackCategories = {
    FeedbackCategory::bugReport, FeedbackCategory::featureRequest, FeedbackCategory::formatCompatibility,
    FeedbackCategory::general};

// The category's text value.
QString textValue(FeedbackCategory category);
// The category whose text value is `text`, or none.
std::optional<FeedbackCategory> feedbackCategory(const QString& text);
