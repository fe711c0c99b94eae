/*
 * Checks vl_error and the message helpers. A default error, or one given only an errinfo_common,
 * reports an unknown location. VL_THROW records the message, function, file and line, and a copy
 * keeps them. The numbered {n} placeholders are filled from the arguments, and catalog_message
 * first looks the literal up in the catalog of the process locale.
 */
#include "base/messages.h"
#include "base/vl_error.h"
#include "support/message_catalog.h"

#include <gtest/gtest.h>

namespace {

TEST(VlErrorTest, DefaultErrorHasNoMessageAndUnknownLocation)
{
    const vl_error error;
    EXPECT_EQ(error.message(), L"");
    EXPECT_EQ(error.location(), L"Function: N/A\nFile: N/A\nLine: -1");
    EXPECT_STREQ(error.what(), "Unknown exception");
}

TEST(VlErrorTest, ErrorWithOnlyAMessageHasUnknownLocation)
{
    const vl_error error = vl_error() << errinfo_common(L"only a message");
    EXPECT_EQ(error.message(), L"only a message");
    EXPECT_EQ(error.location(), L"Function: N/A\nFile: N/A\nLine: -1");
}

TEST(VlErrorTest, ThrowAttachesMessageAndLocationAndCopiesShareThem)
{
    int line = 0;
    try {
        // VL_THROW sits on the next line, so that line's number is what the location must report.
        line = __LINE__ + 1;
        VL_THROW(L"broken \u00e9");
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "Unknown exception");
        const auto* error = dynamic_cast<const vl_error*>(&caught);
        ASSERT_NE(error, nullptr);
        const vl_error copy = *error;
        EXPECT_EQ(copy.message(), L"broken \u00e9");
        const std::wstring location = copy.location();
        EXPECT_NE(location.find(L"Function: "), std::wstring::npos);
        EXPECT_NE(location.find(L"VlErrorTest"), std::wstring::npos) << location;
        EXPECT_NE(location.find(L"vl_error_test.cpp\nLine: " + std::to_wstring(line)), std::wstring::npos);
    }
}

TEST(MessagesTest, FormatsNumberedPlaceholdersInEachForm)
{
    // Placeholders count from 1 and may come in any order: {2} takes the second argument, here
    // L"two".
    EXPECT_EQ(wide_message(L"{2} before {1}", 1, L"two"), L"two before 1");
    EXPECT_EQ(narrow_message("rate {1} channels {2}", 44100, 2), L"rate 44100 channels 2");
    EXPECT_EQ(catalog_message(L"no catalog: {1}", L"x"), L"no catalog: x");
}

TEST(MessagesTest, LooksTheLiteralUpInTheCatalogOfTheProcessLocale)
{
    std::wstring translated, untouched;
    {
        // The catalog exists only inside this block, so both lookups happen here and the checks
        // after the block compare the kept strings.
        const ScopedCatalogLocale catalog("zh_CN.UTF-8", {{"Can't open {1}", "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80 {1}"}});
        translated = catalog_message(L"Can't open {1}", L"a.mp3");
        untouched = catalog_message(L"Not in the catalog {1}", 7);
    }

    EXPECT_EQ(translated, L"\u65e0\u6cd5\u6253\u5f00 a.mp3");
    EXPECT_EQ(untouched, L"Not in the catalog 7");
}

}  // namespace
