#include "engine/options_parser.h"

#include "engine/base/text_convert.h"
#include "engine/base/vl_error.h"
#include "engine/command_line.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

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
        for (char** comment = file.oob.comments; *comment; ++comment)
            text << "<" << *comment << ">";
    }
    return text.str();
}

// The parsed task in one line, or the refusal's message.
std::string parse(const std::wstring& command)
{
    try {
        const auto task = parse_task_parameters(command);
        std::ostringstream text;
        text << "mode " << task->mode << " combine " << task->combine;
        for (const FileParameter& file : task->files)
            text << " | " << describe(file);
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
    ScopedEnv m_device{"AUDIODEV", std::nullopt};
};

TEST_F(OptionsParserTest, ParsesCommandsOrRefusesThemWithTheirMessage)
{
    const std::pair<const wchar_t*, const char*> cases[] = {
        // Files, modes and the derived combine method.
        {L"play a.mp3", "mode 1 combine 1 | ./a.mp3 | default[pulseaudio]"},
        {L"PLAYBACK a.mp3", "mode 1 combine 1 | ./a.mp3 | default[pulseaudio]"},
        {L"play a.wav b.wav", "mode 1 combine 0 | ./a.wav | ./b.wav | default[pulseaudio]"},
        {L"edit a.mp3 b.wav trim 0 10", "mode 0 combine 1 | ./a.mp3 | ./b.wav | trim(0,10)"},
        {L"edit a.wav b.wav c.wav", "mode 0 combine 1 | ./a.wav | ./b.wav | ./c.wav"},
        {L"edit a.wav b.wav -t alsa", "mode 0 combine 0 | ./a.wav | ./b.wav | default[alsa]"},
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
        {L"edit a.wav -c2 out.wav", "mode 0 combine 1 | ./a.wav | ./out.wav channels=2"},
        {L"edit a.wav -c 0 out.wav", "error: Channels value '0' is not a positive integer"},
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
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(parse(command), expected) << wide_to_narrow(command);
}

}  // namespace
