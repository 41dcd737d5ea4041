// The localisation table: a text for every key the program uses, the look-up rule for missing
// keys, and the format keys with their arguments in order.
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ui/Localization.h"

#include <QLocale>

// The tests share no fixture and can run in any order, as each asks Localization directly. They
// follow a text from plain look-up, through filling numbered placeholders, to choosing a singular
// or plural form by a count. Several expectations are literal English, so rewording those table
// entries means changing them here too.
TEST(Localization, KnownKeyHasItsTextAndUnknownKeyShowsItself) {
    EXPECT_EQ(Localization::text("app.name"), QStringLiteral("Gridwren"));
    EXPECT_EQ(Localization::text("no.such.key"), QStringLiteral("no.such.key"));
    EXPECT_EQ(Localization::text("Completeness"), QStringLiteral("Completeness"));
}

TEST(Localization, EveryKeyInUseHasAText) {
    // clang-format off
    const char* keys[] = {
        "app.name", "welcome.title", "welcome.subtitle", "welcome.badge.zeros", "welcome.badge.speed",
        "welcome.badge.offline", "welcome.open_file", "welcome.load_sample", "welcome.drop_hint", "toolbar.open",
        "toolbar.sample", "toolbar.search_placeholder", "toolbar.regex", "toolbar.sql", "toolbar.diff",
        "toolbar.export", "toolbar.inspector", "status.rows", "status.filtered_rows", "status.columns",
        "status.parse_time", "context.copy_cell", "context.copy_row_csv", "context.copy_row_markdown",
        "context.copy_row_json", "inspector.title", "inspector.select_prompt", "inspector.non_null",
        "inspector.null_pct", "inspector.unique", "inspector.min", "inspector.max", "inspector.mean",
        "inspector.median", "inspector.top_values", "inspector.zero_preserved", "diff.title", "diff.choose_left",
        "diff.choose_right", "diff.use_current", "diff.key_column", "diff.run", "diff.added", "diff.removed",
        "diff.modified", "diff.unchanged", "sql.title", "sql.table_hint", "sql.run", "sql.export_result",
        "export.title", "export.format", "export.formula_protection", "export.formula_protection_desc",
        "export.split_toggle", "export.chunk_size", "export.run", "export.cancel", "export.progress", "privacy.title",
        "privacy.body_local",
        "privacy.body_zero_data", "privacy.close"};
    // clang-format on
    for (const char* key : keys) {
        const QString text = Localization::text(key);
        // A look-up that misses returns the key, so a text equal to its key counts as missing. A
        // failure prints that text and so already names the key.
        EXPECT_NE(text, QString::fromLatin1(key));
        // A blank entry differs from its key and would pass the check above. The key is streamed
        // because this failure would not show it otherwise.
        EXPECT_FALSE(text.trimmed().isEmpty()) << key;
    }
}

TEST(Localization, StatusFormatsTakeTheirArgumentsInOrder) {
    // The count only selects the plural form; the reader sees the string, which the caller has
    // already grouped.
    const QString rows = Localization::countFormat("status.rows", 1234, {"1,234"});
    EXPECT_TRUE(rows.contains("1,234"));
    // A percent sign left over would be a placeholder that no argument filled.
    EXPECT_FALSE(rows.contains('%'));

    const QString filtered = Localization::countFormat("status.filtered_rows", 1234, {"7", "1,234"});
    // "7" does not occur in "1,234", so the two positions cannot be confused.
    EXPECT_LT(filtered.indexOf("7"), filtered.indexOf("1,234"));
    EXPECT_FALSE(filtered.contains('%'));

    // Without an argument list the count itself becomes the inserted text.
    EXPECT_TRUE(Localization::countFormat("status.columns", 11).contains("11"));
    EXPECT_TRUE(Localization::format("status.parse_time", {"12.5"}).contains("12.5"));
}

TEST(Localization, ArgumentsAreInsertedOnceAndNeverSubstitutedAgain) {
    // Filling placeholders one after another would turn the inserted "%2" into "9" and give "9 of
    // 9 rows". The expected text is built with a harmless X, swapped afterwards, giving "%2 of 9
    // rows".
    EXPECT_EQ(Localization::countFormat("status.filtered_rows", 9, {"%2", "9"}),
              Localization::countFormat("status.filtered_rows", 9, {"X", "9"}).replace("X", "%2"));
    // An unknown key serves as its own format, so its placeholder is still filled.
    EXPECT_EQ(Localization::format("no.such.key %1", {"a"}), QStringLiteral("no.such.key a"));
}

TEST(Localization, CountsPickTheirPluralForm) {
    EXPECT_EQ(Localization::countFormat("status.rows", 1, {"1"}), QStringLiteral("1 row"));
    EXPECT_EQ(Localization::countFormat("status.rows", 2, {"2"}), QStringLiteral("2 rows"));
    EXPECT_EQ(Localization::countFormat("status.filtered_rows", 1, {"1", "1"}), QStringLiteral("1 of 1 row"));
    EXPECT_EQ(Localization::countFormat("status.columns", 1), QStringLiteral("1 column"));
    // Digit grouping follows the default locale, so the expected number is formatted the same way.
    EXPECT_EQ(Localization::countFormat("status.columns", 1234), QLocale().toString(1234) + QStringLiteral(" columns"));
    // Counts beyond Qt's int still pick a form and keep the text they are given.
    EXPECT_EQ(Localization::countFormat("status.rows", 5'000'000'001, {"5,000,000,001"}),
              QStringLiteral("5,000,000,001 rows"));
}
