/*
 * Looks up embedded files by name and type and compares their bytes with the same files in the
 * test resource folder.
 */
#include "platform/ui/resources.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace {

std::string bytes_of(std::span<const unsigned char> data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

TEST(ResourcesTest, FindsEmbeddedFilesByNameAndTypeWithoutRegardToCase)
{
    const std::string folder = UI_TEST_RESOURCES;
    struct Case {
        std::wstring name;
        std::wstring type;
        std::string file;   // empty: not found
    };
    // Name and type must each match whole, ignoring only case; the type is not the extension, as
    // main-page is HTML though its file ends in .htm, and shorter or longer names are not found.
    const std::vector<Case> cases = {
        {L"COMMON-STYLES", L"HTML", "common-styles.html"},
        {L"common-styles", L"html", "common-styles.html"},
        {L"main-page", L"HTML", "Main-Page.htm"},
        {L"MAIN-PAGE", L"Html", "Main-Page.htm"},
        {L"Notes", L"txt", "notes.txt"},
        {L"empty", L"CSS", "empty.css"},
        {L"notes", L"HTML", ""},
        {L"main-page", L"HTM", ""},
        {L"missing", L"PNG", ""},
        {L"COMMON", L"HTML", ""},
        {L"COMMON-STYLES-X", L"HTML", ""},
    };
    for (const Case& c : cases) {
        const auto found = ui::FindResource(c.name, c.type);
        if (c.file.empty()) {
            EXPECT_FALSE(found) << c.file;
            continue;
        }
        ASSERT_TRUE(found) << c.file;
        EXPECT_EQ(bytes_of(*found), read_file(folder + "/" + c.file)) << c.file;
    }
}

}  // namespace
