#include "engine/io/format_table.h"
#include "engine/ffmpeg/libav_format.h"

#include <gtest/gtest.h>

#include <sox.h>

namespace {

std::size_t table_entries()
{
    std::size_t count = 0;
    for (const sox_format_tab_t* entry = sox_get_format_fns(); entry->fn; ++entry)
        ++count;
    return count;
}

// The suite's environment has appended the handler as the engine does at start-up.
TEST(FormatTableTest, HandlerTakesItsTypesOnceAppended)
{
    const std::size_t entries = table_entries();
    EXPECT_TRUE(append_format_handler(libav_format_fn));  // already there: not added twice
    EXPECT_EQ(table_entries(), entries);
    for (const char* type : {"ffmpeg", "mp4", "m4a", "m4b", "avi", "wmv", "mpg", "mkv", "rm", "rmvb", "MP4"})
        EXPECT_EQ(sox_find_format(type, sox_false), libav_format_fn()) << type;
    EXPECT_NE(sox_find_format("wav", sox_false), libav_format_fn());
    EXPECT_EQ(sox_find_format("m4r", sox_false), nullptr);
    EXPECT_STREQ(libav_format_fn()->description, "use libav");
}

}  // namespace
