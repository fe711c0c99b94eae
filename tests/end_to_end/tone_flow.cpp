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
    ASSERT_NO_FATAL_FAILURE(open_with_chooser(tone));
    ASSERT_TRUE(loaded(loaded_look("rising tone.mp3", default_selection(duration))));
}
