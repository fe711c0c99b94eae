// The selection made by typing into the time fields and by dragging the slider's handles: the
// fields and the slider always agree.

#include "tone_flow.h"

namespace {

using Selecting = ToneFlow;

// The slider's usable width in pixels, and the time a pixel stands for, as the slider counts.
constexpr int slider_width = 684 - 15;
int pixel_of(int ms, int full)
{
    return static_cast<int>(static_cast<double>(slider_width) * ms / full + 0.5);
}
int time_of(int pixel, int full)
{
    return static_cast<int>(static_cast<long long>(pixel) * full / slider_width) + 1;
}

TEST_F(Selecting, TypedTimesMoveTheSlidersHandlesAndDraggedHandlesChangeTheFields)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    const int full = default_selection(duration).full;
    // The fields show the selection rather than one a millisecond off, and the slider's
    // handles (above the waveform) stand exactly where page_shot draws them for it.
    const auto agree = [&](int start, int end) {
        const auto look = [&](int shown_start, int shown_end) { return loaded_look("rising tone.mp3", {shown_start, shown_end, full}); };
        EXPECT_TRUE(shows("#start_time", {look(start, end), look(start - 1, end), look(start + 1, end)})) << start;
        EXPECT_TRUE(shows("#length_time", {look(start, end), look(start, end - 1), look(start, end + 1)})) << end - start;
        const PageShotResult drawn = take_page_shot(look(start, end), {"#slider0"});
        const Area slider = *drawn.areas.at("#slider0");
        EXPECT_TRUE(shows_exactly({slider.x, slider.y, slider.width, 12}, drawn.picture)) << "handles";
    };

    // Digits typed into the start field from its first digit on, then into the length field.
    for (const auto& [field, digits] : {std::pair{"#start_time", "000010000"}, std::pair{"#length_time", "000020000"}}) {
        const Area area = on_screen(field);
        click_at(area.x + 4, area.centre_y());
        xdotool({"type", "--delay", "20", digits});
    }
    xdotool({"key", "Tab"});
    agree(10000, 30000);
    keep("typed");

    // The start handle dragged 60 pixels to the right, the end handle 100.
    const Area slider = on_screen("#slider0");
    const int start = pixel_of(10000, full), end = pixel_of(30000, full);
    drag(slider.x + start + 7, slider.y + 6, slider.x + start + 67, slider.y + 6);
    drag(slider.x + end + 7, slider.y + 6, slider.x + end + 107, slider.y + 6);
    agree(time_of(start + 60, full), time_of(end + 100, full));
    keep("dragged");
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
