#include <gtest/gtest.h>

#include "app/Localization.h"

TEST(Localization, KnownKeyHasItsTextAndUnknownKeyShowsItself) {
    EXPECT_EQ(Localization::text("app.name"), QStringLiteral("Gridwren"));
    EXPECT_EQ(Localization::text("no.such.key"), QStringLiteral("no.such.key"));
}
