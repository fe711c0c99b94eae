/*
 * Checks that a text URI list yields only local file paths, in order and percent-decoded, compared
 * after converting back to narrow bytes.
 */
#include "platform/ui/uri_list.h"

#include "base/text_convert.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

TEST(UriListTest, KeepsLocalFilesInOrderAndSkipsEverythingElse)
{
    const std::string host = g_get_host_name();
    struct Case {
        std::string list;
        std::vector<std::string> expected;
    };
    // Kept are file URIs with no host, localhost or this machine's name, with CRLF, LF or no line
    // end; dropped are comments, blank lines, other schemes and hosts, an encoded slash or NUL,
    // and file: without //.
    const std::vector<Case> cases = {
        {"file:///music/a.mp3\r\nfile:///music/b.ogg\r\n", {"/music/a.mp3", "/music/b.ogg"}},
        {"file:///with%20blank/it's%20%22q%22%20%24HOME.wav", {"/with blank/it's \"q\" $HOME.wav"}},
        {"file:///caf%C3%A9/%E9t%E9.mp3\n", {"/caf\xC3\xA9/\xE9t\xE9.mp3"}},
        {"# a comment\r\n\r\nfile://localhost/x.mp3\r\nfile://" + host + "/y.mp3\r\n", {"/x.mp3", "/y.mp3"}},
        {"http://example.org/a.mp3\r\nfile://elsewhere.example/z.mp3\r\nsmb://server/share/a.mp3\r\n", {}},
        {"file:///bad%2Fslash.mp3\r\nfile:///nul%00.mp3\r\nfile:relative.mp3\r\nfile:///ok.mp3", {"/ok.mp3"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (const std::wstring& path : ui::LocalPathsFromUriList(c.list))
            paths.push_back(wide_to_narrow(path));
        EXPECT_EQ(paths, c.expected) << c.list;
    }
}

}  // namespace
