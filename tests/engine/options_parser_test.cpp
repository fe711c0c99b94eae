/*
 * Drives parse_task_parameters with whole command strings and compares a one-line rendering of the
 * resulting task, or the text of the vl_error it throws, with an expected string. describe and
 * parse flatten the task so that one string captures the mode, the combine method, every file with
 * only its non-default settings, the effects with their arguments and the user-volume flag. The
 * fixture pins AUDIODRIVER and AUDIODEV so the default device is predictable, and tests that vary
 * them wrap each case in its own ScopedEnv. Further tests cover effect limits, playlists, names
 * that must not be run or fetched, and the library's global settings.
 */
#include "engine/command/options_parser.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/command/command_line.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Prints the name, then the type in brackets, then only the fields that differ from a new record's
// sentinels, so an expected string lists just what a command changed. Zero means unset for rate,
// channels and bits. HUGE_VAL means unset for compression and volume, and sox_option_default marks
// an untouched byte, nibble or bit order. reverse-bytes also prints its value, which is how the
// cases tell -L (0) from -B (1).
std::string describe(const FileParameter& file)
{
    std::ostringstream text;
    text << file.name;
    if (!file.type.empty())
        text << "[" << file.type << "]";
    if (file.signal.rate != 0)
        text << " rate=" << file.signal.rate;
    if (file.signal.channels != 0)
        text << " channels=" << file.signal.channels;
    if (file.signal.length == SOX_IGNORE_LENGTH)
        text << " ignore-length";
    if (file.encoding.encoding != SOX_ENCODING_UNKNOWN)
        text << " encoding=" << file.encoding.encoding;
    if (file.encoding.bits_per_sample != 0)
        text << " bits=" << file.encoding.bits_per_sample;
    if (file.encoding.compression != HUGE_VAL)
        text << " compression=" << file.encoding.compression;
    if (file.encoding.reverse_bytes != sox_option_default)
        text << " reverse-bytes=" << file.encoding.reverse_bytes;
    if (file.encoding.reverse_nibbles != sox_option_default)
        text << " reverse-nibbles";
    if (file.encoding.reverse_bits != sox_option_default)
        text << " reverse-bits";
    if (file.encoding.opposite_endian)
        text << " opposite-endian";
    if (file.volume != HUGE_VAL)
        text << " volume=" << file.volume;
    if (file.oob.comments) {
        text << " comments=";
        // Walks the null-terminated comments array and wraps each entry in angle brackets, so an
        // empty comment still shows as <>.
        for (char** comment = file.oob.comments; *comment; ++comment)
            text << "<" << *comment << ">";
    }
    return text.str();
}

// The parsed task in one line, or the refusal's message.
std::string parse(const std::wstring& command)
{
    // Only vl_error is caught, so any other exception escapes and fails the test instead of
    // becoming a string to compare.
    try {
        const auto task = parse_task_parameters(command);
        std::ostringstream text;
        // Mode and combine print as raw numbers; in the cases edit gives mode 0, play 1 and record
        // 2.
        text << "mode " << task->mode << " combine " << task->combine;
        for (const FileParameter& file : task->files)
            text << " | " << describe(file);
        // The effects sit in a fixed array, so only the first user_effect_count entries are read;
        // arguments are joined with commas, and an effect with none prints as name().
        for (std::uint32_t i = 0; i < task->user_effect_count; ++i) {
            const UserEffect& effect = task->user_effects[i];
            text << " | " << effect.name << "(";
            for (int k = 0; k < effect.argc; ++k)
                text << (k ? "," : "") << effect.argv[k];
            text << ")";
        }
        if (task->user_volume)
            text << " | user-volume";
        return text.str();
    } catch (const vl_error& error) {
        return "error: " + wide_to_narrow(error.message());
    }
}

class OptionsParserTest : public ::testing::Test {
protected:
    // Playback goes to PulseAudio's default device, whatever the machine has configured.
    ScopedEnv m_driver{"AUDIODRIVER", "pulseaudio"};
    // With AUDIODEV unset, the device name comes from the driver's own default, which is why plain
    // play commands end in default[pulseaudio].
    ScopedEnv m_device{"AUDIODEV", std::nullopt};
};

// Play appends the default device as the output, and record puts it first as an input of type
// win7rec. Edit adds a device only for -d, -n or a trailing -t naming a device driver. Edit needs
// two files, counting a device, so a lone input is refused just like no input at all. Several
// inputs played on a device such as alsa give combine 0, the value --combine sequence prints; the
// null device keeps 1. In play mode, options left after the last file are dropped, but edit
// reports a missing file name.
TEST_F(OptionsParserTest, ParsesCommandsOrRefusesThemWithTheirMessage)
{
    // Each pair is a command and either its rendering or "error: " plus the message. Per-file
    // options apply to the next file only. Choice names match in any case, either exactly or by a
    // prefix that fits just one name, so mu and mix-p pass but u and mi do not. mu-law and A-law
    // default to 8 bits unless -b or a size flag is given, and the later size flag wins. Only one
    // byte order is allowed per file. Rates must lie between 1 and 768000 and channels between 1
    // and 32. Volume is for inputs only; compression and comments are for outputs only.
    const std::pair<const wchar_t*, const char*> cases[] = {
        // Files, modes and the derived combine method.
        {L"play a.mp3", "mode 1 combine 1 | ./a.mp3 | default[pulseaudio]"},
        {L"PLAYBACK a.mp3", "mode 1 combine 1 | ./a.mp3 | default[pulseaudio]"},
        {L"play a.wav b.wav", "mode 1 combine 0 | ./a.wav | ./b.wav | default[pulseaudio]"},
        {L"edit a.mp3 b.wav trim 0 10", "mode 0 combine 1 | ./a.mp3 | ./b.wav | trim(0,10)"},
        {L"edit a.wav b.wav c.wav", "mode 0 combine 1 | ./a.wav | ./b.wav | ./c.wav"},
        {L"edit a.wav b.wav -t alsa", "mode 0 combine 0 | ./a.wav | ./b.wav | default[alsa]"},
        {L"edit a.wav b.wav -t ALSA default", "mode 0 combine 0 | ./a.wav | ./b.wav | default[ALSA]"},
        {L"edit a.wav b.wav -n", "mode 0 combine 1 | ./a.wav | ./b.wav | [null]"},
        {L"edit a.wav -d", "mode 0 combine 1 | ./a.wav | default[pulseaudio]"},
        {L"edit -p b.wav", "mode 0 combine 1 | -[sox] | ./b.wav"},
        {L"edit - /abs/b.wav", "mode 0 combine 1 | - | /abs/b.wav"},
        {L"edit \"my a.wav\" \"dir/b \\\"c\\\".wav\"", "mode 0 combine 1 | ./my a.wav | ./dir/b \"c\".wav"},
        {L"record out.wav", "mode 2 combine 1 | default[win7rec] | ./out.wav"},
        {L"record -m in.wav out.wav", "mode 2 combine 2 | default[win7rec] | ./in.wav | ./out.wav"},
        {L"edit -t alsa hw:0 out.wav", "mode 0 combine 1 | hw:0[alsa] | ./out.wav"},
        {L"edit a.mp3 trim 0 10", "error: No filenames specified"},
        {L"play trim 5", "error: No filenames specified"},
        {L"edit", "error: No filenames specified"},
        {L"", "error: No filenames specified"},
        {L"edit a.wav b.wav -c 2", "error: missing file name"},
        {L"play a.wav -c 2", "mode 1 combine 1 | ./a.wav | default[pulseaudio]"},
        {L"play a.wav -c 2 fade 1", "mode 1 combine 1 | ./a.wav | default[pulseaudio] | fade(1)"},
        // Combine methods.
        {L"edit -m a.wav out.wav", "error: Not enough input filenames specified"},
        {L"edit -m a.wav b.wav out.wav", "mode 0 combine 2 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit -M a.wav b.wav out.wav", "mode 0 combine 4 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit -T a.wav b.wav out.wav", "mode 0 combine 5 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit --combine MIX a.wav b.wav out.wav", "mode 0 combine 2 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit --combine=mix-p a.wav b.wav out.wav", "mode 0 combine 3 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit --combine merge a.wav out.wav", "error: Not enough input filenames specified"},
        {L"play --combine sequence a.wav", "mode 1 combine 1 | ./a.wav | default[pulseaudio]"},
        {L"edit --combine sequence a.wav b.wav out.wav", "mode 0 combine 0 | ./a.wav | ./b.wav | ./out.wav"},
        {L"edit --combine mi a.wav out.wav",
         "error: --combine: 'mi' is not one of:  sequence, concatenate, mix, mix-power, merge, multiply."},
        {L"edit --combine \"\" a.wav out.wav",
         "error: --combine: '' is not one of:  sequence, concatenate, mix, mix-power, merge, multiply."},
        // Encodings, bits and byte orders.
        {L"edit -e mu a.wav out.wav", "mode 0 combine 1 | ./a.wav encoding=9 bits=8 | ./out.wav"},
        {L"edit -e u a.wav out.wav",
         "error: --encoding: 'u' is not one of:  signed-integer, unsigned-integer, floating-point, ms-adpcm, "
         "ima-adpcm, oki-adpcm, gsm-full-rate, u-law, mu-law, a-law."},
        {L"edit a.wav --encoding=A-LAW -2 out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav encoding=10 bits=16"},
        {L"edit -b 16 -U a.wav -A out.wav", "mode 0 combine 1 | ./a.wav encoding=9 bits=16 | ./out.wav encoding=10 bits=8"},
        {L"edit -s1 a.wav -f8 b.wav -ui c.wav -aog4 out.wav",
         "mode 0 combine 1 | ./a.wav encoding=1 bits=8 | ./b.wav encoding=3 bits=64 | ./c.wav encoding=16 | "
         "./out.wav encoding=21 bits=32"},
        {L"edit -3 --bits=12 a.wav out.wav", "mode 0 combine 1 | ./a.wav bits=12 | ./out.wav"},
        {L"edit -L -B a.wav out.wav", "error: only one endian option per file is allowed"},
        {L"edit -x --endian little a.wav out.wav", "error: only one endian option per file is allowed"},
        {L"edit -L a.wav -B out.wav", "mode 0 combine 1 | ./a.wav reverse-bytes=0 | ./out.wav reverse-bytes=1"},
        {L"edit --endian big a.wav --endian swap -XN out.wav",
         "mode 0 combine 1 | ./a.wav reverse-bytes=1 | ./out.wav reverse-nibbles reverse-bits opposite-endian"},
        {L"edit --endian middle a.wav out.wav", "error: --endian: 'middle' is not one of:  little, big, swap."},
        // Rates, channels, volume, compression.
        {L"edit -r 44.1k a.wav -r \"44.1 k\" out.wav", "mode 0 combine 1 | ./a.wav rate=44100 | ./out.wav rate=44100"},
        {L"edit --rate=8000 a.wav out.wav", "mode 0 combine 1 | ./a.wav rate=8000 | ./out.wav"},
        {L"edit -r 44.1kHz a.wav out.wav", "error: Rate value '44.1kHz' is not a positive number"},
        {L"edit -r 0 a.wav out.wav", "error: Rate value '0' is not a positive number"},
        {L"edit -r -8000 a.wav out.wav", "error: Rate value '-8000' is not a positive number"},
        {L"edit -r x a.wav out.wav", "error: Rate value 'x' is not a positive number"},
        {L"edit -r inf a.wav out.wav", "error: Rate value 'inf' is not a positive number"},
        {L"edit -r 0x10 a.wav out.wav", "error: Rate value '0x10' is not a positive number"},
        {L"edit -r 1 a.wav -r 768k out.wav", "mode 0 combine 1 | ./a.wav rate=1 | ./out.wav rate=768000"},
        {L"edit a.wav -r 4294967295 out.wav", "error: Rate value '4294967295' is not a positive number"},
        {L"edit a.wav -r 1e9 out.wav", "error: Rate value '1e9' is not a positive number"},
        {L"edit a.wav -r 768001 out.wav", "error: Rate value '768001' is not a positive number"},
        {L"edit -r 0.999 a.wav out.wav", "error: Rate value '0.999' is not a positive number"},
        {L"edit -r 1e-300 a.wav out.wav", "error: Rate value '1e-300' is not a positive number"},
        {L"edit a.wav -c2 out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav channels=2"},
        {L"edit a.wav -c 0 out.wav", "error: Channels value '0' is not a positive integer"},
        {L"edit -c 32 a.wav out.wav", "mode 0 combine 1 | ./a.wav channels=32 | ./out.wav"},
        {L"edit a.wav -c 33 out.wav", "error: Channels value '33' is not a positive integer"},
        {L"edit a.wav -c 99999999999 out.wav", "error: Channels value '99999999999' is not a positive integer"},
        {L"edit -b 1.5 a.wav out.wav", "error: Bits value '1.5' is not a positive integer"},
        {L"edit -v -1 a.wav out.wav", "mode 0 combine 1 | ./a.wav volume=-1 | ./out.wav | user-volume"},
        {L"edit --volume=0.5 a.wav b.wav out.wav", "mode 0 combine 1 | ./a.wav volume=0.5 | ./b.wav | ./out.wav | user-volume"},
        {L"edit -v nan a.wav out.wav", "error: Volume value 'nan' is not a number"},
        {L"edit -v 1e400 a.wav out.wav", "error: Volume value '1e400' is not a number"},
        {L"edit a.wav -v 2 out.wav",
         "error: -v can be given only for an input file;\n\tuse the 'gain' or 'vol' effect to set the output file volume"},
        {L"edit a.wav -C 5 out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav compression=5"},
        {L"edit -C 5 a.wav out.wav", "error: A compression factor can be given only for an output file"},
        {L"edit a.wav -C x out.wav", "error: Compression value 'x' is not a number"},
        // Comments and length.
        {L"edit --comment x a.wav out.wav", "error: Comments can be given only for an output file"},
        {L"edit a.wav --comment hello out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav comments=<><hello>"},
        {L"edit a.wav --comment \"\" --add-comment=\"a b\" out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav comments=<><a b>"},
        {L"edit --ignore-length a.wav out.wav", "mode 0 combine 1 | ./a.wav ignore-length | ./out.wav"},
        {L"edit a.wav --ignore-length out.wav", "error: --ignore-length can be given only for an input file"},
        // Scanner: types, ignored, unknown, ambiguous and incomplete options.
        {L"edit -t .mp3 a b", "mode 0 combine 1 | ./a[mp3] | ./b"},
        {L"edit --type=wav a b", "mode 0 combine 1 | ./a[wav] | ./b"},
        {L"edit -hqDGS --buffer 100 --plot off --norm -k --bogus a.wav out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav"},
        {L"edit --comm x a.wav", "mode 0 combine 1 | ./x | ./a.wav"},
        {L"edit --COMMENT x a.wav", "mode 0 combine 1 | ./x | ./a.wav"},
        {L"edit --multi a.wav out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav"},
        {L"edit --type=wav= a out.wav", "mode 0 combine 1 | ./a[wav=] | ./out.wav"},
        {L"edit --norm=1 a.wav out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav"},
        {L"edit a.wav out.wav -r", "error: missing file name"},
        {L"play a.wav -r", "mode 1 combine 1 | ./a.wav | default[pulseaudio]"},
        {L"edit a.wav b.wav -- c.wav", "mode 0 combine 1 | ./a.wav | ./b.wav | ./c.wav"},
        {L"edit -V3 a.wav out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav"},
        {L"edit -V 3 a.wav", "mode 0 combine 1 | ./3 | ./a.wav"},
        {L"edit -V-1 a.wav out.wav", "error: Verbosity value '-1' is not a non-negative integer"},
        // Effects: names in any case end the files; arguments up to the next name.
        {L"edit a.wav out.wav Trim 1 output fade 0.5 0 2", "mode 0 combine 1 | ./a.wav | ./out.wav | Trim(1) | output() | fade(0.5,0,2)"},
        {L"edit a.wav out.wav crop 1 2 SPEEXDSP", "mode 0 combine 1 | ./a.wav | ./out.wav | crop(1,2) | SPEEXDSP()"},
        {L"edit a.wav out.wav trim -v 2 \"\"", "mode 0 combine 1 | ./a.wav | ./out.wav | trim(-v,2,)"},
    };
    // The remaining cases show the scanner's rules. -t accepts a leading dot, and --type= keeps
    // everything after the first '='. Ignored options still take their values (--buffer 100,
    // --plot off). An unknown long name, or one shortened or in upper case such as --comm or
    // --COMMENT, takes no value, so the next word becomes a file. -V reads a level only when
    // attached to it. An effect name in any case ends the file list, and that effect takes every
    // word up to the next effect name, even -v or an empty string.
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(parse(command), expected) << wide_to_narrow(command);
}

TEST_F(OptionsParserTest, DefaultDeviceFollowsTheEnvironment)
{
    struct Case {
        std::optional<std::string> driver, device;
        const wchar_t* command;
        const char* expected;
    };
    // No default device exists when AUDIODRIVER is empty, when AUDIODEV is empty, or when the
    // driver is unknown and AUDIODEV is unset. The refusal also comes when the device is needed
    // only as an input. A set AUDIODEV is used as given for any driver, even alongside -t. With
    // both variables unset, -t oss takes that driver's default /dev/dsp, while -t wav is not a
    // device and leaves a file name missing.
    const char* const no_device = "error: There is no default audio device configured";
    const Case cases[] = {
        {"", std::nullopt, L"play a.wav", no_device},
        {"", "spk", L"record out.wav", no_device},
        {"nosuchdriver", std::nullopt, L"edit a.wav -d", no_device},
        {"alsa", "", L"play a.wav", no_device},
        {"alsa", "hw:1", L"play a.wav", "mode 1 combine 1 | ./a.wav | hw:1[alsa]"},
        {"pulseaudio", "mic", L"record out.wav", "mode 2 combine 1 | mic[win7rec] | ./out.wav"},
        {"nosuchdriver", "x", L"edit a.wav -d", "mode 0 combine 1 | ./a.wav | x[nosuchdriver]"},
        {std::nullopt, "mydev", L"edit a.wav b.wav -t waveaudio", "mode 0 combine 1 | ./a.wav | ./b.wav | mydev[waveaudio]"},
        {std::nullopt, std::nullopt, L"edit a.wav b.wav -t oss", "mode 0 combine 0 | ./a.wav | ./b.wav | /dev/dsp[oss]"},
        {std::nullopt, std::nullopt, L"edit a.wav b.wav -t wav", "error: missing file name"},
        // A file as the playback device: the inputs are joined, not played one after another.
        {"wav", "/tmp/out.wav", L"play a.wav b.wav", "mode 1 combine 1 | ./a.wav | ./b.wav | /tmp/out.wav[wav]"},
    };
    // A nullopt leaves the variable unset for that case; each iteration sets both variables
    // afresh.
    for (const Case& c : cases) {
        const ScopedEnv driver("AUDIODRIVER", c.driver);
        const ScopedEnv device("AUDIODEV", c.device);
        EXPECT_EQ(parse(c.command), c.expected) << wide_to_narrow(c.command);
    }
}

// Concatenates count copies; a count of zero or less gives an empty string.
std::wstring repeated(const std::wstring& text, int count)
{
    std::wstring result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST_F(OptionsParserTest, LimitsEffectsAndTheirArguments)
{
    // Sixteen effects fit, and a seventeenth makes the whole command fail instead of being
    // dropped.
    EXPECT_EQ(parse_task_parameters(L"edit a.wav b.wav" + repeated(L" fade 1", 16))->user_effect_count, 16u);
    EXPECT_EQ(parse(L"edit a.wav b.wav" + repeated(L" fade 1", 17)),
              "error: too many effects specified (at most 16 allowed)");

    // An effect keeps at most 250 arguments. With 250 given, the last one is 9. With 251 or 300
    // given, the extra words, 9 among them, are dropped, argc stays 250 and slots 250 to 254 stay
    // null. The fade that follows is still parsed as the second effect.
    for (const int given : {250, 251, 300}) {
        const auto task = parse_task_parameters(L"edit a.wav b.wav trim" + repeated(L" 7", given - 1) + L" 9 fade 2");
        ASSERT_EQ(task->user_effect_count, 2u);
        const UserEffect& trim = task->user_effects[0];
        EXPECT_EQ(trim.argc, 250) << given;
        EXPECT_STREQ(trim.argv[249], given == 250 ? "9" : "7");
        for (int slot = 250; slot < 255; ++slot)
            EXPECT_EQ(trim.argv[slot], nullptr);
        EXPECT_STREQ(task->user_effects[1].name, "fade");
        EXPECT_STREQ(task->user_effects[1].argv[0], "2");
    }
}

TEST_F(OptionsParserTest, RefusesPlaylistsWithEntriesAndDropsEmptyOnes)
{
    const TempFolder folder;
    const auto path = [&](const std::string& name) { return (folder / name).string(); };
    // A playlist with any entry is refused, whatever its line endings or padding.
    write_file(path("one.m3u"), "# comment\r\n\r\n   /music/a.mp3  \n");
    write_file(path("nested.m3u"), "empty.m3u\n");
    write_file(path("empty.m3u"), "#EXTM3U\r\n  # only comments\n\n\t\n");
    write_file(path("one.pls"), "[playlist]\nNumberOfEntries=1\nFile1=/music/a.mp3\n");
    // The Title line, the empty file2 value and the commented File3 are not entries, and the
    // upper-case extension still makes this a playlist, so it is dropped as empty.
    write_file(path("empty.PLS"), "[playlist]\nNumberOfEntries=0\nTitle1=x\nfile2=\n; File3=/a.mp3\n");
    // A query suffix after the extension still counts as a playlist name.
    write_file(path("query.m3u?x=1"), "/music/a.mp3\n");
    std::filesystem::create_directory(path("folder.m3u"));
    // Names that would block the command entry or fill the memory when read as files.
    ASSERT_EQ(mkfifo(path("fifo.m3u").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero.m3u"));
    // 2 << 20 is 2,097,152 newlines; the case expects a refusal even though every line is blank.
    write_file(path("huge.m3u"), std::string(2 << 20, '\n'));

    // A playlist name that cannot be read, including a missing file, a directory, a FIFO and the
    // /dev/zero link, is refused, never dropped; only a readable empty playlist ends in "No
    // filenames specified".
    const std::pair<std::string, const char*> cases[] = {
        {"one.m3u", "error: Does not support playlist"},
        {"nested.m3u", "error: Does not support playlist"},
        {"one.pls", "error: Does not support playlist"},
        {"query.m3u?x=1", "error: Does not support playlist"},
        {"missing.m3u", "error: Does not support playlist"},
        {"folder.m3u", "error: Does not support playlist"},
        {"fifo.m3u", "error: Does not support playlist"},
        {"zero.m3u", "error: Does not support playlist"},
        {"huge.m3u", "error: Does not support playlist"},
        {"empty.m3u", "error: No filenames specified"},
        {"empty.PLS", "error: No filenames specified"},
    };
    // quote_argument keeps the temporary path, which may contain spaces or quotes, in one
    // argument.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(parse(narrow_to_wide("edit " + quote_argument(path(name)) + " out.wav")), expected) << name;

    // An empty playlist is dropped together with the options written for it.
    EXPECT_EQ(parse(narrow_to_wide("edit -r 8k " + quote_argument(path("empty.m3u")) + " a.wav out.wav")),
              "mode 0 combine 1 | ./a.wav | ./out.wav");
}

TEST_F(OptionsParserTest, NeverRunsOrFetchesWhatAFileNameNames)
{
    const TempFolder folder;
    // The canary would appear only if a name's embedded touch command were run; the final check
    // expects it to be absent.
    const std::string canary = (folder / "CANARY").string();
    // A URL ending in .m3u is refused as a playlist. Other schemes, in any case, such as FTP: and
    // file:, are refused as non-local, and a leading '|' is refused on its own terms.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/a\";touch " + canary + ";\".m3u", "error: Does not support playlist"},
        {"|touch " + canary, "error: Cannot open '|touch " + canary + "': a file name must not start with '|'"},
        {"|touch " + canary + ".m3u", "error: Cannot open '|touch " + canary + ".m3u': a file name must not start with '|'"},
        {"http://h/a\";touch " + canary + ";\".wav",
         "error: Cannot open 'http://h/a\";touch " + canary + ";\".wav': only local files can be opened, not URLs"},
        {"FTP:x.wav", "error: Cannot open 'FTP:x.wav': only local files can be opened, not URLs"},
        {"file:/x.wav", "error: Cannot open 'file:/x.wav': only local files can be opened, not URLs"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(parse(narrow_to_wide("edit " + quote_argument(name) + " out.wav")), expected) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(canary));

    // Names that merely contain such characters are local files.
    EXPECT_EQ(parse(L"edit a.wav -t alsa \"|x\""), "error: Cannot open '|x': a file name must not start with '|'");

    EXPECT_EQ(parse(L"edit a|b.wav \"dir/http://x.wav\" 1:2.wav"),
              "mode 0 combine 1 | ./a|b.wav | ./dir/http://x.wav | ./1:2.wav");
}

TEST_F(OptionsParserTest, SetsTheLibrarysGlobalSettings)
{
    // sox_globals is process-wide, so it is saved here and restored at the end for the tests that
    // follow.
    const sox_globals_t saved = sox_globals;
    sox_globals.verbosity = 1;
    sox_globals.bufsiz = 8192;
    // A bare -V adds one to the current verbosity, so 1 becomes 2, and after -V0 a later bare -V
    // gives 1. The parse also leaves bufsiz at 4096, whatever it held before.
    parse_task_parameters(L"edit -V a.wav out.wav");
    EXPECT_EQ(sox_globals.verbosity, 2u);
    EXPECT_EQ(sox_globals.bufsiz, 4096u);
    parse_task_parameters(L"edit -V0 a.wav out.wav");
    EXPECT_EQ(sox_globals.verbosity, 0u);
    parse_task_parameters(L"edit -r 8k -V a.wav out.wav");
    EXPECT_EQ(sox_globals.verbosity, 1u);

    // ranqd1 is set before the -R parse, and the plain parse after it must leave that value
    // unchanged.
    sox_globals.ranqd1 = 12345;
    parse_task_parameters(L"edit -R a.wav out.wav");
    EXPECT_TRUE(sox_globals.repeatable);
    parse_task_parameters(L"edit a.wav out.wav");
    EXPECT_EQ(sox_globals.ranqd1, 12345) << "a repeatable run is never reseeded";
    sox_globals = saved;
}

}  // namespace
