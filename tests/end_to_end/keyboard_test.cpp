// cut from the keyboard alone: Tab walks the page's controls, Space presses the focused button,
// and the focus stays on the play/pause button as the two take turns; a file opened, cut,
// listened to and exported with keys is written as chosen.

#include "tone_flow.h"

#include "support/decoded_audio.h"
#include "support/sink_recording.h"

#include <initializer_list>
#include <string>

namespace {

class Keyboard : public ToneFlow {
protected:
    // Presses the keys one after the other (xdotool's key names).
    static void keys(std::initializer_list<std::string> names)
    {
        for (const std::string& name : names)
            xdotool({"key", name});
    }

    // Waits until the play/pause place shows the button with the focus ring, as page_shot draws
    // the page with that button focused: the pause button while playing, else the play button.
    bool focus_shown_on(const std::string& id) const
    {
        const PageShotResult drawn = take_page_shot(focused(id == "pause-button" ? playing_look() : main_page(), id), {"#" + id});
        const Area button = *drawn.areas.at("#" + id);
        // With the ring around it.
        return shows_exactly({button.x - 3, button.y - 3, button.width + 6, button.height + 6}, drawn.picture, 16);
    }
};

TEST_F(Keyboard, SpaceOnTheFocusedPlayButtonPlaysPausesAndPlaysOnFromThePause)
{
    SinkRecording sink;
    ASSERT_TRUE(sink.ready());
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    rest_pointer();
    // From the open button, which the click that opened the file focused, past the start field,
    // its set button, the Length/End switch, the length field, the end's set button and Stop.
    for (int step = 0; step < 7; ++step)
        keys({"Tab"});
    ASSERT_TRUE(focus_shown_on("play-button")) << "Tab did not reach Play";

    std::size_t mark = sink.size();
    keys({"space"});
    ASSERT_TRUE(sink.wait_for_tone(mark, 440, 0.003)) << "Space did not play";
    ASSERT_TRUE(focus_shown_on("pause-button")) << "the focus did not go to Pause";
    keep("playing, Pause focused");

    // Some seconds in (the tone has risen to a tenth of its peak), Space pauses.
    ASSERT_TRUE(sink.wait_for_tone(mark, 440, 0.1 * rising_tone_peak));
    mark = sink.size();
    keys({"space"});
    const std::optional<std::size_t> paused = sink.wait_for_quiet(mark, 440, 0.001);
    ASSERT_TRUE(paused) << "Space did not pause";
    ASSERT_TRUE(focus_shown_on("play-button")) << "the focus did not go back to Play";
    const double level_at_pause = loudest(sink, mark > SinkRecording::rate ? mark - SinkRecording::rate : 0, *paused);

    // And Space again plays on from where it paused, as loud as it was then.
    mark = sink.size();
    keys({"space"});
    const double level_resumed = level_once_playing(sink, mark);
    EXPECT_GT(level_resumed, 0.7 * level_at_pause) << "Space did not play on from the pause";
    EXPECT_LT(level_resumed, 1.5 * level_at_pause);
    EXPECT_TRUE(focus_shown_on("pause-button"));

    mark = sink.size();
    keys({"space"});
    EXPECT_TRUE(sink.wait_for_quiet(mark, 440, 0.001));
    EXPECT_EQ(close_cut(), 0);
}

TEST_F(Keyboard, AFileOpenedCutListenedToAndExportedWithKeysAloneIsWrittenAsChosen)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    rest_pointer();
    // Tab to the open button, Space for the open chooser.
    std::size_t from = desktop().windows.size();
    keys({"Tab", "space"});
    ASSERT_NO_FATAL_FAILURE(answer_open_chooser(from, tone));
    const Selection loaded_selection = default_selection(duration);
    ASSERT_TRUE(loaded(loaded_look("rising tone.mp3", loaded_selection)));

    // The start 10 s and the length 5 s, typed digit by digit from the hours on.
    keys({"Tab", "Home", "0", "0", "0", "0", "1", "0", "0", "0", "0"});
    keys({"Tab", "Tab", "Tab", "Home", "0", "0", "0", "0", "0", "5", "0", "0", "0"});
    const Selection chosen{10000, 15000, loaded_selection.full};
    EXPECT_TRUE(shows("#start_time", {loaded_look("rising tone.mp3", chosen), loaded_look("rising tone.mp3", loaded_selection)}));
    keep("selection typed");

    // Past the end's set button and Stop to Play: Space plays, and Space pauses again.
    keys({"Tab", "Tab", "Tab"});
    ASSERT_TRUE(focus_shown_on("play-button")) << "Tab did not reach Play";
    keys({"space"});
    ASSERT_TRUE(focus_shown_on("pause-button")) << "no Pause with the focus";
    keys({"space"});
    ASSERT_TRUE(focus_shown_on("play-button")) << "no Play with the focus";

    // Past Preview and the two fades to the volume: all of it replaced by half.
    keys({"Tab", "Tab", "Tab", "Tab", "ctrl+a", "0", "period", "5"});
    keep("volume typed");
    // Past the options button to Export, and Enter.
    from = desktop().windows.size();
    keys({"Tab", "Tab", "Return"});
    const fs::path written = folder() / "by keys.wav";
    answer_save_chooser(from, 4, folder() / "by keys");
    ASSERT_TRUE(exported(written)) << "not written";

    const Probe probed = probe(written);
    EXPECT_NEAR(probed.duration, 5.0, 0.01);
    // The tone rises evenly to its peak at 60 s; in the middle of the piece it is 12.5 s in,
    // played at half the volume.
    const double expected = 0.5 * rising_tone_peak * 12.5 / 60;
    EXPECT_NEAR(loudest_sample(ffmpeg_samples(written), probed.sample_rate, 2.5), expected, 0.1 * expected);
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
