#include "ffmpeg_fixtures.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// A file of a handled type that is really a playlist naming another file gets nothing read
// through it: FFmpeg opens the named file only.
TEST(LibavNestedOpenTest, PlaylistsInDisguiseOpenNoOtherFile)
{
    TempFolder folder;
    make_tone(folder / "tone.ts", {"-c:a", "mp2"}, false);
    make_tone(folder / "tone.wav", {}, false);
    const std::pair<const char*, std::string> cases[] = {
        {"hls.m4a", "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + (folder / "tone.ts").string() +
                        "\n#EXT-X-ENDLIST\n"},
        {"concat.mkv", "ffconcat version 1.0\nfile tone.wav\n"},
        {"concat-absolute.mp4", "ffconcat version 1.0\nfile " + (folder / "tone.wav").string() + "\n"},
    };
    for (const auto& [name, text] : cases) {
        write_file(folder / name, text);
        EXPECT_FALSE(read_with_sox(folder / name).opened) << name;
    }
}

}  // namespace
