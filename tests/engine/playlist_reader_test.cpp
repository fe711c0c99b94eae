/*
 * Checks playlist_kind against SoX's own test of the same names: the kind must be none exactly
 * where sox_is_playlist says no.
 */
#include "engine/command/playlist_reader.h"

#include <gtest/gtest.h>
#include <sox.h>

namespace {

TEST(PlaylistReaderTest, KnowsPlaylistsByTheirNameAsSoxDoes)
{
    // By these cases a name counts when the part before its first question mark, or the whole
    // name, ends in .m3u or .pls in any case; a leading pipe stops it counting.
    const std::pair<const char*, PlaylistKind> cases[] = {
        {"a.m3u", PlaylistKind::m3u},        {"/d/A.M3U", PlaylistKind::m3u},
        {"a.pls", PlaylistKind::pls},        {"a.Pls", PlaylistKind::pls},
        {".m3u", PlaylistKind::m3u},         {"a.m3u?x=1", PlaylistKind::m3u},
        {"a.pls?x?y", PlaylistKind::pls},    {"a.m3u?x.wav", PlaylistKind::m3u},
        {"a.m3u.wav", PlaylistKind::none},   {"m3u", PlaylistKind::none},
        {"|a.m3u", PlaylistKind::none},      {"a.wav?x.m3u", PlaylistKind::m3u},
        {"", PlaylistKind::none},            {"?", PlaylistKind::none},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(playlist_kind(name), kind) << name;
        EXPECT_EQ(sox_is_playlist(name) != sox_false, kind != PlaylistKind::none) << name;
    }
}

}  // namespace
