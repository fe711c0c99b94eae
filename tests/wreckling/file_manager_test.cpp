#include "wreckling/file_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(FileManagerTest, FileUrisPercentEncodeWhatTheUriPathCannotHold)
{
    const struct {
        const wchar_t* path;
        const char* uri;
    } cases[] = {
        {L"/home/u/.local/share/Rud/0b1e.dmp", "file:///home/u/.local/share/Rud/0b1e.dmp"},
        {L"/data home #1/Rud/crash 1#.dmp", "file:///data%20home%20%231/Rud/crash%201%23.dmp"},
        {L"/100%/a?b.dmp", "file:///100%25/a%3Fb.dmp"},
        {L"/caf\u00e9.dmp", "file:///caf%C3%A9.dmp"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(file_uri(item.path), item.uri);
}

}  // namespace
