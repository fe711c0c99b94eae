// Exporting the selection through the save chooser to each format, as the settings ask, an
// existing file kept when the user does not want it replaced, and the volume as the user typed it.

#include "tone_flow.h"

#include "support/decoded_audio.h"
#include "support/process.h"


namespace {

using Exporting = ToneFlow;

// The default settings: ringtones at quality 200 (192 kb/s for two channels), MP3 at variable
// bit rate, Ogg Vorbis at quality 5 (160 kb/s nominal).
void expect_quality_of_the_default_settings(const std::string& extension, const fs::path& file, const Probe& probed)
{
    if (extension == ".m4r") {
        EXPECT_NEAR(probed.bit_rate, 192000, 192000 * 0.05);
    } else if (extension == ".mp3") {
        EXPECT_NE(read_file(file).substr(0, 4096).find("Xing"), std::string::npos) << "not of variable bit rate";
    } else if (extension == ".ogg") {
        EXPECT_EQ(probed.bit_rate, 160000);
    }
}

TEST_F(Exporting, EachFormatGetsTheSelectionInTheSettingsQualityAndTheFileManagerShowsItAnExistingFileStaysOnCancel)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    const Selection selection = default_selection(duration);
    const double length = (selection.end - selection.start) / 1000.0;
    fs::create_directories(folder() / "out");
    // Typed without an extension: the chosen filter's is appended. Each name begins no name
    // written before.
    const auto typed = [&](int filter) { return folder() / "out" / ("the selection " + std::to_string(filter)); };

    struct Case {
        int filter;
        std::string extension;
        const char* format;
        const char* codec;
        int frame;   // samples of an encoder frame
    };
    for (const Case& c : {Case{1, ".m4r", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 1024}, Case{2, ".mp3", "mp3", "mp3", 1152},
                          Case{3, ".ogg", "ogg", "vorbis", 2048}, Case{4, ".wav", "wav", "pcm_s16le", 1}}) {
        SCOPED_TRACE(c.extension);
        const fs::path written = typed(c.filter).string() + c.extension;
        export_with_chooser(c.filter, typed(c.filter));
        EXPECT_TRUE(exported(written)) << "not shown in the file manager";
        ASSERT_TRUE(fs::exists(written));
        const Probe probed = probe(written);
        EXPECT_EQ(probed.format, c.format);
        EXPECT_EQ(probed.codec, c.codec);
        EXPECT_EQ(probed.channels, 2);
        EXPECT_EQ(probed.sample_rate, 44100);
        EXPECT_NEAR(probed.duration, length, c.frame / 44100.0) << "seconds";
        expect_quality_of_the_default_settings(c.extension, written, probed);
    }
    keep("exported");

    // Once more to the ringtone, and the question whether to replace it answered with Cancel.
    const fs::path existing = typed(1).string() + ".m4r";
    const std::string bytes = read_file(existing);
    const std::size_t shown_before = desktop().bus.shown_items().size();
    const std::size_t from = export_with_chooser(1, typed(1));
    const std::optional<WindowEvent> question = wait_for_window("Veltrano Rud", from);
    ASSERT_TRUE(question);
    const Area box = window_area(question->window);
    keep("replace question", box);
    const Area cancel = in_box("MESSAGEBOX.html", box, "#cancel-button");
    click_at(cancel.centre_x(), cancel.centre_y());
    EXPECT_TRUE(wait_until_gone(question->window, from));
    // Back at the main window, and no export box came in between.
    EXPECT_TRUE(wait_for_focus(main_window_id()));
    for (const WindowEvent& event : desktop().windows.events(from))
        EXPECT_FALSE(event.title.ends_with(" %")) << "an export box came";
    EXPECT_EQ(read_file(existing), bytes);
    EXPECT_EQ(desktop().bus.shown_items().size(), shown_before);
    EXPECT_EQ(close_cut(), 0);
}

TEST_F(Exporting, AVolumeTypedWithADecimalCommaIsThatFractionNotTenTimesIt)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    // As a user whose habit is a decimal comma: all of the volume replaced by "0,7", then
    // straight on to Export.
    click("#volume-adjuster");
    xdotool({"key", "ctrl+a", "0", "comma", "7"});
    keep("volume typed with a comma");
    const fs::path written = folder() / "seven tenths.wav";
    export_with_chooser(4, written);
    ASSERT_TRUE(exported(written)) << "not written";

    // The tone rises evenly to its peak at 60 s; ten seconds into the piece, played at 0.7 of
    // its volume (at 7 it would be clipped at full scale).
    const Selection selection = default_selection(duration);
    const double expected = 0.7 * rising_tone_peak * (selection.start / 1000.0 + 10) / 60;
    EXPECT_NEAR(loudest_sample(ffmpeg_samples(written), probe(written).sample_rate, 10.0), expected, 0.1 * expected);
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
