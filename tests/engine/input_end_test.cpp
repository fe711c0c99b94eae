#include "engine/tasks/input_end.h"

#include <gtest/gtest.h>

namespace {

TEST(InputEndTest, AnInputEndsEarlyOnlyWellBeforeTheSelectionAndItsAnnouncedLength)
{
    constexpr double rate = 8000;
    constexpr auto none = std::nullopt;
    struct Case {
        const char* label;
        std::uint64_t end, announced;
        std::optional<std::uint64_t> selection_end;
        bool early;
    };
    const Case cases[] = {
        {"a whole input at its announced end", 480000, 480000, none, false},
        {"a whole input cut to 34 s of 60 s", 272000, 480000, none, false},
        {"a whole input far short of a placeholder length", 24000, 4294967295, none, false},
        {"a frame of an MP3 short of its estimate", 478848, 480000, 480000, false},
        {"cut to 34 s under a 600 s selection", 272000, 480000, 4800000, true},
        {"at its end under a selection that runs past it", 480000, 480000, 4800000, false},
        {"at the end of a selection that ends first", 80000, 480000, 80000, false},
        {"unknown length, at the end of the selection", 80000, 0, 80000, false},
        {"unknown length, well before the end of the selection", 40000, 0, 80000, true},
        {"unknown length and no selection", 0, 0, none, false},
        {"a quarter of a second short of 10 s", 78000, 80000, 80000, false},
        {"just over a quarter of a second short of 10 s", 77999, 80000, 80000, true},
        {"1 % of a long input short", 2970000, 3000000, 3000000, false},
        {"just over 1 % of a long input short", 2969999, 3000000, 3000000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_ended_early(c.end, c.announced, c.selection_end, rate), c.early) << c.label;
}

}  // namespace
