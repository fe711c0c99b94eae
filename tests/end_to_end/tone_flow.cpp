#include "tone_flow.h"

void ToneFlow::SetUp()
{
    CutFlow::SetUp();
    make_rising_tone(tone, 60);
    duration = analysed_duration(tone);
    ASSERT_GT(duration, 60.0);
    ASSERT_LT(duration, 60.1);
}

void ToneFlow::open_tone()
{
    const std::size_t from = desktop().windows.size();
    ASSERT_NO_FATAL_FAILURE(open_with_chooser(tone));
    ASSERT_TRUE(task_box_came_and_went(from)) << "no load box";
    ASSERT_TRUE(wait_for_focus(main_window_id()));
}
