// The command lines of the main view: exact strings, output options, hostile names split back
// into the same arguments, and numbers in the C locale under a decimal-comma locale.
#include "app/settings/settings_manager.h"
#include "app/views/commands.h"
#include "base/text_convert.h"
#include "engine/command/command_line.h"
#include "support/decimal_comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The blank makes every expected line show the path in quotes.
const std::wstring input = L"/home/u/in put.mp3";

// The trim piece is built from milliseconds, and its length limits the fade. For example, 23607 to
// 61800 gives "trim 23.607000 38.193000", and 38.193 is the length passed to fade_piece.
std::wstring export_line(int start_ms, int end_ms, int fade_in, int fade_out, double volume,
                         const std::wstring& file, const std::wstring& output, const main_settings& settings)
{
    const trim_piece trim = make_trim_piece(start_ms, end_ms);
    return edit_command(volume_piece(volume), file, output_options(output, settings), trim.text,
                        fade_piece(fade_in, fade_out, trim.length));
}

// Builds the same pieces as export_line, but without output options.
std::wstring preview_line(int start_ms, int end_ms, int fade_in, int fade_out, double volume, const std::wstring& file)
{
    const trim_piece trim = make_trim_piece(start_ms, end_ms);
    return preview_command(volume_piece(volume), file, trim.text, fade_piece(fade_in, fade_out, trim.length));
}

// Every line the view builds, for one set of names and numbers.
std::vector<std::wstring> every_line(const std::wstring& file, const std::wstring& output)
{
    const main_settings defaults;
    return {
        analyze_command(file),
        play_command(file, 12.345),
        seek_command(file, 1.5),
        preview_line(23607, 61800, 1, 1, 1.5, file),
        export_line(23607, 61800, 1, 1, 1.5, file, output, defaults),
    };
}

// A volume of 1.0 leaves an empty piece, hence the double blank after the verb. Zero fades leave a
// trailing blank, and .wav gets no codec options. Fades of 1 and 10 over 5.9 s need 11 s, which
// exceeds the 5 whole seconds, so they become 2 and 3.
TEST(CommandsTest, LinesOfTheExamples)
{
    const main_settings defaults;
    const std::pair<std::wstring, std::wstring> cases[] = {
        {analyze_command(input), L"analyze \"/home/u/in put.mp3\" 0 0 670"},
        {play_command(input, 12345 / 1000.0), L"play \"/home/u/in put.mp3\" trim 12.345000"},
        {seek_command(input, 0.0), L"seek \"/home/u/in put.mp3\" trim 0.000000"},
        {export_line(23607, 61800, 1, 1, 1.0, input, L"/tmp/P.mp3", defaults),
         L"edit  \"/home/u/in put.mp3\" -c 2 -C -4.200000 \"/tmp/P.mp3\" trim 23.607000 38.193000 fade q 1 38.193000 1"},
        {export_line(23607, 61800, 0, 0, 1.5, input, L"/tmp/P.mp3", defaults),
         L"edit -v 1.500000 \"/home/u/in put.mp3\" -c 2 -C -4.200000 \"/tmp/P.mp3\" trim 23.607000 38.193000 "},
        {export_line(0, 3500, 3, 2, 1.0, input, L"/tmp/P.wav", defaults),
         L"edit  \"/home/u/in put.mp3\" \"/tmp/P.wav\" trim 0.000000 3.500000 fade q 1 3.500000 2"},
        {export_line(1000, 6900, 1, 10, 1.0, input, L"/tmp/P.ogg", defaults),
         L"edit  \"/home/u/in put.mp3\" -c 2 -C 5.000000 \"/tmp/P.ogg\" trim 1.000000 5.900000 fade q 2 5.900000 3"},
        {preview_line(23607, 61800, 0, 0, 1.0, input), L"play  \"/home/u/in put.mp3\" trim 23.607000 38.193000 "},
        {preview_line(0, 10000, 2, 0, 0.5, input),
         L"play -v 0.500000 \"/home/u/in put.mp3\" trim 0.000000 10.000000 fade q 2 10.000000 0"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(line, expected);
}

// A fade is kept as given when fade in plus fade out fits in the whole seconds of the length.
// Otherwise the fade-in becomes half the whole seconds and the fade-out the remainder. For
// example, 1 and 3 over 3.5 s need 4 s against 3 whole seconds, so they become 1 and 2.
TEST(CommandsTest, FadeIsLeftOutOnlyWhenBothFadesAreZeroAndClampedToTheWholeSeconds)
{
    struct fade_case {
        int fade_in, fade_out;
        double length;
        std::wstring piece;
    };
    const fade_case cases[] = {
        {0, 0, 10.0, L""},
        {0, 3, 10.0, L"fade q 0 10.000000 3"},
        {5, 5, 10.0, L"fade q 5 10.000000 5"},        // fits exactly
        {6, 5, 10.9, L"fade q 5 10.900000 5"},        // 11 > 10 whole seconds
        // The fade-in halves the whole seconds, the fade-out gets the rest of them.
        {2, 2, 2.5, L"fade q 1 2.500000 1"},
        {3, 3, 2.5, L"fade q 1 2.500000 1"},
        {1, 3, 3.5, L"fade q 1 3.500000 2"},
        {3, 3, 3.0, L"fade q 1 3.000000 2"},
        {10, 10, 1.9, L"fade q 0 1.900000 1"},       // one whole second
        {10, 10, 0.5, L"fade q 0 0.500000 0"},       // less than a second
    };
    for (const fade_case& c : cases)
        EXPECT_EQ(fade_piece(c.fade_in, c.fade_out, c.length), c.piece) << c.fade_in << " " << c.fade_out;
    // A volume is left out only at 1.0; 0 is still written.
    EXPECT_EQ(volume_piece(1.0), L"");
    EXPECT_EQ(volume_piece(0.0), L"-v 0.000000");
}

// The extension is matched in any case and only on the file name's own ending. So .mp3.wav counts
// as wav, a folder named .mp3 does not count, and a bare ".mp3" gets no options.
TEST(CommandsTest, OutputOptionsByExtensionInAnyCase)
{
    main_settings settings;
    const std::pair<std::wstring, std::wstring> defaults[] = {
        {L"/o/a.mp3", L"-c 2 -C -4.200000 \"/o/a.mp3\""},
        {L"/o/a.MP3", L"-c 2 -C -4.200000 \"/o/a.MP3\""},
        {L"/o/a.ogg", L"-c 2 -C 5.000000 \"/o/a.ogg\""},
        {L"/o/a.Ogg", L"-c 2 -C 5.000000 \"/o/a.Ogg\""},
        {L"/o/a.m4r", L"-C 200.000000 \"/o/a.m4r\""},
        {L"/o/a.M4R", L"-C 200.000000 \"/o/a.M4R\""},
        {L"/o/a.wav", L"\"/o/a.wav\""},
        {L"/o/a.mp3.wav", L"\"/o/a.mp3.wav\""},
        {L"/o.mp3/a", L"\"/o.mp3/a\""},
        {L"/o/.mp3", L"\"/o/.mp3\""},
    };
    for (const auto& [path, options] : defaults)
        EXPECT_EQ(output_options(path, settings), options) << wide_to_narrow(path);

    // With mp3_vbr 0, a bitrate of 320 gives -C 320.200000. With mp3_vbr 2, a quality of 0 gives
    // -0.200000.
    settings.mp3_vbr = 0;
    settings.mp3_bitrate = 320;
    settings.ogg_quality = 3;
    settings.m4a_quality = 150;
    EXPECT_EQ(output_options(L"x.mp3", settings), L"-c 2 -C 320.200000 \"x.mp3\"");
    EXPECT_EQ(output_options(L"x.ogg", settings), L"-c 2 -C 3.000000 \"x.ogg\"");
    EXPECT_EQ(output_options(L"x.m4r", settings), L"-C 150.000000 \"x.m4r\"");
    settings.mp3_vbr = 2;
    settings.mp3_vbrquality = 0;
    EXPECT_EQ(output_options(L"x.mp3", settings), L"-c 2 -C -0.200000 \"x.mp3\"");
}

// A name that holds quotes, backslashes or blanks stays one argument in every line: it can
// add no option, effect or file.
TEST(CommandsTest, HostileNamesSplitBackIntoTheSameArguments)
{
    // The names include quotes, a trailing backslash, runs that would close the quoting early,
    // text that looks like extra arguments, blanks and tabs, non-ASCII text, bytes that are not
    // UTF-8, and an empty name.
    const std::wstring names[] = {
        L"a\"b",
        L"a\\",
        L"a\\\\\"b",
        L"x\" noiseprof \"/t",
        L"x\\\" noiseprof \\\"/home/u/song.mp3",
        L"\"",
        L"\\\"",
        L"with blanks  and\ttabs\t",
        L" leading",
        L"Müller – 東京 🎵.mp3",
        narrow_to_wide("bytes \xff\xfe\x80 not utf-8.mp3"),
        L"",
    };
    // The output itself tries to inject a trim into the line.
    const std::wstring output = L"/out/x\" trim 0 \"1.wav";
    for (const std::wstring& name : names) {
        const std::vector<std::wstring> lines = every_line(name, output);
        // Each line must split back into exactly these arguments, with the name and the output as
        // single whole arguments.
        const std::vector<std::vector<std::wstring>> expected = {
            {L"analyze", name, L"0", L"0", L"670"},
            {L"play", name, L"trim", L"12.345000"},
            {L"seek", name, L"trim", L"1.500000"},
            {L"play", L"-v", L"1.500000", name, L"trim", L"23.607000", L"38.193000", L"fade", L"q", L"1",
             L"38.193000", L"1"},
            {L"edit", L"-v", L"1.500000", name, output, L"trim", L"23.607000", L"38.193000", L"fade", L"q",
             L"1", L"38.193000", L"1"},
        };
        // Asserted first so that the index loop stays within both vectors.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(split_command_line(lines[i]), expected[i]) << wide_to_narrow(lines[i]);
    }
    // The output options keep a hostile output in one argument too.
    const main_settings defaults;
    EXPECT_EQ(split_command_line(output_options(L"a\" -C 0 \"b.mp3", defaults)),
              (std::vector<std::wstring>{L"-c", L"2", L"-C", L"-4.200000", L"a\" -C 0 \"b.mp3"}));
}

// The lines are built once in the C locale and then again under a decimal-comma locale. They must
// match, and the m4r export line shows that its numbers keep their dots.
TEST(CommandsTest, NumbersStayInTheCLocaleUnderADecimalCommaLocale)
{
    const std::vector<std::wstring> in_c_locale = every_line(input, L"/o/out.m4r");
    const ScopedDecimalCommaLocale comma;
    EXPECT_EQ(every_line(input, L"/o/out.m4r"), in_c_locale);
    EXPECT_EQ(every_line(input, L"/o/out.m4r")[4],
              L"edit -v 1.500000 \"/home/u/in put.mp3\" -C 200.000000 \"/o/out.m4r\" trim 23.607000 38.193000 "
              L"fade q 1 38.193000 1");
}

}  // namespace
