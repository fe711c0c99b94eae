// Fades chosen from the two lists that together last longer than a short selection: the
// export and the preview shorten them to fit, keep both and say nothing.

#include "tone_flow.h"

#include "support/decoded_audio.h"
#include "support/sink_recording.h"

#include <string>

namespace {

using Fading = ToneFlow;

// The fade list of the main page with the option of the seconds chosen.
std::string fade_list(const std::string& id, int chosen)
{
    std::string list = "<select id=\"" + id + "\">";
    for (int seconds = 0; seconds <= 10; ++seconds) {
        const std::string value = std::to_string(seconds);
        list += "<option value=\"" + value + "\"" + (seconds == chosen ? " selected" : "") + ">" + value + "</option>";
    }
    return list + "</select>";
}

// The main page with the two fades chosen.
PageShot fades_look(int fade_in, int fade_out)
{
    PageShot look = main_page();
    look.edits = {{fade_list("fade-in", 1), fade_list("fade-in", fade_in)}, {fade_list("fade-out", 1), fade_list("fade-out", fade_out)}};
    return look;
}

TEST_F(Fading, FadesLongerThanAShortSelectionAreShortenedToFitItInTheExportAndThePreview)
{
    SinkRecording sink;
    ASSERT_TRUE(sink.ready());
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    const std::size_t windows_before = desktop().windows.size();

    // 2.5 s from 30 s on, typed into the start and the length field from their first digit on.
    const int full = default_selection(duration).full;
    for (const auto& [field, digits] : {std::pair{"#start_time", "000030000"}, std::pair{"#length_time", "000002500"}}) {
        const Area area = on_screen(field);
        click_at(area.x + 4, area.centre_y());
        xdotool({"type", "--delay", "20", digits});
    }
    xdotool({"key", "Tab"});
    const auto selection_look = [&](int start, int end) { return loaded_look("rising tone.mp3", {start, end, full}); };
    ASSERT_TRUE(shows("#length_time", {selection_look(30000, 32500), selection_look(30000, 32499), selection_look(30000, 32501)}));

    // Each fade one second longer: from the volume field back to the fade-out list, then to the
    // fade-in list, Down in each; then the focus back in the volume field.
    const auto lengthen_fades = [&] {
        click("#volume-adjuster");
        xdotool({"key", "shift+Tab", "Down", "shift+Tab", "Down"});
        click("#volume-adjuster");
    };
    lengthen_fades();
    for (const char* list : {"#fade-in", "#fade-out"})
        ASSERT_TRUE(shows(list, {fades_look(2, 2), fades_look(1, 1), fades_look(3, 3)})) << list;
    keep("fades of 2 s on 2.5 s");

    // The preview plays, faded in (the first of it heard is much fainter than the tone at 30 s,
    // 0.4), and ends.
    const std::size_t mark = sink.size();
    click("#preview-button");
    const std::optional<std::size_t> loud = sink.wait_for_tone(mark, 440, 0.2);
    EXPECT_TRUE(loud) << "the preview was not heard";
    if (loud) {
        const std::optional<std::size_t> first_heard = sink.wait_for_tone(mark, 440, 0.003);
        EXPECT_LT(sink.amplitude(first_heard.value_or(*loud), 440), 0.1) << "not faded in";
        EXPECT_TRUE(sink.wait_for_quiet(*loud, 440, 0.001)) << "the preview did not end";
    }

    // Exported, 2.5 s long, faded in and out: fades of 2 s and 2 s, then of 3 s and 3 s.
    for (const int fades : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "fades of " << fades << " s");
        if (fades == 3) {
            lengthen_fades();
            ASSERT_TRUE(shows("#fade-out", {fades_look(3, 3), fades_look(2, 2), fades_look(4, 4)}));
        }
        const fs::path typed = folder() / ("fades of " + std::to_string(fades));
        export_with_chooser(4, typed);
        const fs::path written = typed.string() + ".wav";
        ASSERT_TRUE(exported(written)) << "not written";
        const Probe probed = probe(written);
        EXPECT_NEAR(probed.duration, 2.5, 0.001);
        const std::vector<std::int16_t> samples = ffmpeg_samples(written);
        // The tone is at 0.4 to 0.43 here; the first and the last tenth of a second of a fade
        // of a second stay below a sixth of it.
        EXPECT_LT(loudest_sample(samples, probed.sample_rate, 0.0), 0.1) << "the start is not faded";
        EXPECT_NEAR(loudest_sample(samples, probed.sample_rate, 1.2), 0.8 * 31.2 / 60, 0.04) << "between the fades";
        EXPECT_LT(loudest_sample(samples, probed.sample_rate, 2.4), 0.1) << "the end is not faded";
    }
    keep("exported");

    // No message came: no window of cut's title besides the main window.
    for (const WindowEvent& event : desktop().windows.events(windows_before))
        EXPECT_FALSE(event.title == "Veltrano Rud" && event.window != main_window_id()) << "a message came";
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
