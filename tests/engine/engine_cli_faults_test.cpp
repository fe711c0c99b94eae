// The engine under bad input and faults, end to end through engine_cli: commands that would
// never end, full disks, inputs cut short, outputs it may not write, stop signals.
#include "engine_cli_output.h"
#include "held_fifo.h"
#include "support/child_process.h"
#include "support/decoded_audio.h"
#include "support/eventually.h"
#include "support/id3_tag.h"
#include "support/log_entries.h"
#include "support/open_files.h"
#include "support/process.h"
#include "support/sanitizer_option.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/without_file_override.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS",
                               sanitizer_option("suppressions", CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt"));

// Far more than any of these runs needs; a run that takes longer hangs.
constexpr double run_bound_seconds = 240;
// Far more than any of these outputs holds: a task that writes more writes without end.
constexpr std::uint64_t never_ending_file_size = 64 << 20;

class EngineCliFaultsTest : public ::testing::Test {
protected:
    std::filesystem::path sound(const std::string& name, const std::string& seconds, const std::string& kind)
    {
        const auto path = m_folder / name;
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth", seconds, kind,
                     "vol", "0.5"});
        return path;
    }

    // Runs the commands, bounded; fails the test when the run hangs.
    std::map<std::string, std::string> run(const std::vector<std::string>& commands, std::uint64_t file_size = 0)
    {
        std::vector<std::string> argv{engine_cli()};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return last_block(run_process(argv, {.file_size = file_size, .seconds = run_bound_seconds}).output);
    }

    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            found.insert(entry.path().filename().string());
        return found;
    }

    // The folder holds exactly these names (no temporary file left behind).
    void expect_only(const std::set<std::string>& expected) { EXPECT_EQ(names(), expected); }

    std::string quoted(const std::filesystem::path& path) const { return std::string("\"").append(path.string()).append("\""); }

    // The tool's command line, run as a user would run it: root may read and write anything, so the tool
    // then runs without that power.
    static std::vector<std::string> as_user(const std::vector<std::string>& commands)
    {
        std::vector<std::string> argv = without_file_override_command();
        argv.push_back(engine_cli());
        argv.insert(argv.end(), commands.begin(), commands.end());
        return argv;
    }

    TempFolder m_folder;
};

TEST_F(EngineCliFaultsTest, AFullDiskFailsEveryFormatAndKeepsTheOldFile)
{
    // Noise does not compress: every format writes well past the limit.
    const std::string input = quoted(sound("in.wav", "8", "whitenoise"));
    for (const std::string name : {"out.ogg", "out.mp3", "out.wav", "out.flac", "out.m4r"}) {
        const auto output = m_folder / name;
        write_file(output, "precious");
        auto fields = run({"edit " + input + " " + quoted(output)}, 20000);
        EXPECT_EQ(fields["status"], "Failed in writing the output file.") << name;
        EXPECT_TRUE(read_file(output) == "precious") << name;
        std::filesystem::remove(output);
    }
    expect_only({"in.wav"});
}

TEST_F(EngineCliFaultsTest, RatesAndEffectsThatWouldNeverEndAreRefused)
{
    const std::string input = quoted(sound("in.wav", "1", "sine"));
    const auto highest_rate = m_folder / "768k.wav";
    run_checked({"sox", "-D", "-n", "-r", "768000", "-c", "1", highest_rate.string(), "synth", "1", "whitenoise"});
    const std::string highest = quoted(highest_rate);
    const std::string output = quoted(m_folder / "out.wav");
    struct Case {
        std::string command, field, expected;
    };
    const Case cases[] = {
        {"edit " + input + " -r 4294967295 " + output, "answer", "error: Rate value '4294967295' is not a positive number"},
        {"edit " + input + " -r 1e9 " + output, "answer", "error: Rate value '1e9' is not a positive number"},
        {"edit -r 0.001 " + input + " " + output, "answer", "error: Rate value '0.001' is not a positive number"},
        {"edit " + input + " -c 4096 " + output, "answer", "error: Channels value '4096' is not a positive integer"},
        {"edit " + input + " " + output + " tempo", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " speed 1e308", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " rate 1e9", "status", "Failed in creating filter."},
        {"edit " + highest + " -r 1 " + output, "status", "Failed in creating auto effect."},
        {"edit " + highest + " " + output + " rate 100", "status", "Failed in creating filter."},
        // Effects that a task does not run: some never end a step, crash SoX or end the process.
        {"edit " + input + " " + output + " stretch 0 0", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " stretch 1e9", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " stretch -1", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " splice 0", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " splice -q 0,0,0", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " remix -0", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " phaser 0 0 0", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " delay 2147483647", "status", "invaild effect parameters"},
        // Values that make an effect write without end (here until the file size bound): a gain
        // that scans its input at a level whose factor is 0 rewinds and writes it again and
        // again; a fade pads silence up to its stop position.
        {"edit " + input + " " + output + " gain -n -1e10", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " gain -b -1e10", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " gain -Bh -7000", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " fade q 0.1 4294967296 0.1", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " fade 0 596:31:24", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " fade 0 1649267440897s", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " fade t 0 -+4294967296", "status", "invaild effect parameters"},
    };
    for (const Case& c : cases) {
        auto fields = run({c.command}, never_ending_file_size);
        EXPECT_EQ(fields[c.field], c.expected) << c.command;
        EXPECT_EQ(fields["state"], "0") << c.command;
    }
    expect_only({"in.wav", "768k.wav"});
}

TEST_F(EngineCliFaultsTest, AStopEndsTheLargestResamplingsThatAreAccepted)
{
    // 3 kHz to 768 kHz and back: the largest changes of rate a task takes; each step of their
    // flow stays short, so that a stop (the reset that a stop signal sends) in the middle ends it.
    for (const auto& [from, to] : {std::pair{"3000", "768000"}, std::pair{"768000", "3000"}}) {
        const auto input = m_folder / "in.wav";
        run_checked({"sox", "-D", "-n", "-r", from, "-c", "1", "-b", "16", input.string(), "synth", "60", "whitenoise"});
        const pid_t pid = start_process({engine_cli(), "edit " + quoted(input) + " -r " + to + " " + quoted(m_folder / "out.wav")});
        ASSERT_GT(pid, 0);
        // In the middle: resampled samples have reached the temporary output.
        const bool running = eventually([&] { return largest_file_open_in(pid, m_folder.path()) > 4096; },
                                        std::chrono::seconds(static_cast<int>(run_bound_seconds)));
        kill(pid, SIGTERM);
        EXPECT_TRUE(running) << "no resampled samples reached the temporary output, " << from << " to " << to;
        EXPECT_EQ(wait_for_process(pid), 128 + SIGTERM) << "the stop did not end the task, " << from << " to " << to;
        expect_only({"in.wav"});
    }
}

TEST_F(EngineCliFaultsTest, AStopEndsAWriteThatWaitsOnAPipe)
{
    // The output is a FIFO that nobody reads: the export fills it and waits in a write.
    const std::string input = quoted(sound("in.wav", "4", "sine"));
    const auto fifo = m_folder / "out.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult result =
        run_process({engine_cli(), "--timeout", "1", "edit " + input + " " + quoted(fifo)}, {.seconds = run_bound_seconds});
    ASSERT_FALSE(result.timed_out) << "the stop did not end the write";
    const auto answers = blocks(result.output);
    ASSERT_EQ(answers.size(), 1u);
    auto fields = answers.front();
    EXPECT_EQ(fields["timeout"], "yes");
    EXPECT_EQ(fields["state"], "0");
}

// Runs the tool with its arguments, sends it a stop signal (the reset that the signal sends) once
// the task waits as it should, and expects the stop to end it.
template <class Condition>
void expect_stop_ends(const std::vector<std::string>& arguments, Condition waiting)
{
    std::vector<std::string> argv{engine_cli()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = start_process(argv);
    ASSERT_GT(pid, 0);
    const bool waited = eventually(waiting, std::chrono::seconds(static_cast<int>(run_bound_seconds)));
    kill(pid, SIGTERM);
    EXPECT_TRUE(waited) << "it never waited: " << arguments.back();
    EXPECT_EQ(wait_for_process(pid), 128 + SIGTERM) << "the stop did not end " << arguments.back();
}

TEST_F(EngineCliFaultsTest, AStopEndsAWriteThatWaitsOnAPipeThatIsNeverRead)
{
    // The output is a FIFO that a reader holds open and never reads: the export fills it and
    // waits in a write, SoX's or FFmpeg's.
    const std::string input = quoted(sound("in.wav", "60", "sine"));
    for (const std::string name : {"out.wav", "out.mkv", "out.avi", "out.wmv", "out.mpg"}) {
        HeldFifo fifo(m_folder / name, HeldFifo::reader);
        ASSERT_TRUE(fifo.ready()) << name;
        expect_stop_ends({"edit " + input + " " + quoted(m_folder / name)}, [&] { return fifo.filled(); });
    }
    expect_only({"in.wav"});
}

TEST_F(EngineCliFaultsTest, AStopEndsAnFfmpegReadThatWaitsOnAPipe)
{
    // The input is a FIFO whose writer has given the start of a file and holds it open: the
    // task, or the analysis, waits in FFmpeg's read for the rest.
    const auto wav = sound("whole.wav", "60", "sine");
    const auto mkv = m_folder / "whole.mkv";
    run_checked({"ffmpeg", "-v", "error", "-i", wav.string(), mkv.string()});
    const std::string start = read_file(mkv).substr(0, 16384);
    const auto input = m_folder / "in.mkv";
    for (const std::string& command : {"edit " + quoted(input) + " " + quoted(m_folder / "out.wav"),
                                       "analyze " + quoted(input) + " 0 0 10"}) {
        const HeldFifo fifo(input, HeldFifo::writer, start);
        ASSERT_TRUE(fifo.ready());
        expect_stop_ends({command}, [&] { return fifo.drained(); });
    }
    expect_only({"whole.wav", "whole.mkv"});
}

TEST_F(EngineCliFaultsTest, AStoppedFfmpegExportKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    // The input is a FIFO whose writer has given the start of a WAV file and holds it open: the
    // export waits for the rest with its temporary file open (the chain is built) when the stop
    // comes.
    const std::string start = read_file(sound("whole.wav", "60", "sine")).substr(0, 32768);
    const auto log = m_folder / "log.txt";
    for (const std::string name : {"out.mkv", "out.avi", "out.wmv", "out.mpg", "out.m4a", "out.m4r"}) {
        const auto output = m_folder / name;
        write_file(output, "precious");
        {
            const HeldFifo fifo(m_folder / "in.wav", HeldFifo::writer, start);
            ASSERT_TRUE(fifo.ready());
            expect_stop_ends({"--log", log.string(), "edit " + quoted(m_folder / "in.wav") + " " + quoted(output)}, [&] {
                const auto entries = read_log_entries(log);
                return std::find(entries.begin(), entries.end(), "Create Filters...") != entries.end();
            });
        }
        EXPECT_TRUE(read_file(output) == "precious") << name;
        std::filesystem::remove(output);
        std::filesystem::remove(log);
    }
    expect_only({"whole.wav"});
}

TEST_F(EngineCliFaultsTest, ASelectionThatEndsTooSoonFailsAndKeepsTheOldFile)
{
    // 60 s announced, 34 s left: a file cut short.
    const auto whole = m_folder / "whole.wav";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", whole.string(), "synth", "60", "sine", "440"});
    const std::string bytes = read_file(whole);
    write_file(m_folder / "cut.wav", bytes.substr(0, 44 + 34 * 8000 * 2));
    // An MP3 whose announced length is an estimate a frame too long.
    const auto mp3 = m_folder / "song.mp3";
    run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", mp3.string(), "synth", "5", "sine", "440", "vol", "0.5"});

    const std::string ended = "The input file ended sooner than expected.";
    const std::string nothing = "Nothing was written to the output file.";
    const std::pair<std::string, std::string> cases[] = {
        {"cut.wav trim 0 600", ended},
        {"cut.wav trim 40 10", ended},
        {"cut.wav", "success"},
        {"whole.wav trim 100 10", nothing},
        {"cut.wav trim 0 34", "success"},
        {"whole.wav trim 55 10", "success"},
        {"song.mp3", "success"},
        {"song.mp3 trim 0 5", "success"},
    };
    const auto output = m_folder / "out.wav";
    for (const auto& [command, status] : cases) {
        write_file(output, "precious");
        const std::size_t blank = command.find(' ');
        const std::string input = command.substr(0, blank);
        const std::string effects = blank == std::string::npos ? "" : command.substr(blank);
        auto fields = run({"edit " + quoted(m_folder / input) + " " + quoted(output) + effects});
        EXPECT_EQ(fields["status"], status) << command;
        if (status != "success") {
            EXPECT_TRUE(read_file(output) == "precious") << command;
        }
    }
    expect_only({"whole.wav", "cut.wav", "song.mp3", "out.wav"});
}

double seconds_of(const std::filesystem::path& file)
{
    return std::atof(run_checked({"soxi", "-D", file.string()}).c_str());
}

TEST_F(EngineCliFaultsTest, GainsAndFadesThatEndWithTheirInputKeepWorking)
{
    const std::string input = quoted(sound("in.wav", "1", "sine"));
    const auto output = m_folder / "out.wav";
    // A fade whose stop lies beyond the input pads silence up to it, as the program's fade does
    // for a selection a little longer than what the input holds.
    const std::pair<std::string, double> cases[] = {
        {"gain -n -3", 1.0},           {"gain -b -6", 1.0},           {"gain -Bh -999", 1.0},
        {"gain -1e10", 1.0},           {"fade q 0.1 2 0.1", 2.0},     {"fade q 0 1.000000 0", 1.0},
        {"fade t 0 -+0.5", 1.5},       {"fade 0 =88200s", 2.0},       {"fade 0 596:31:23.647", 0},
    };
    for (const auto& [effects, seconds] : cases) {
        auto fields = run({"edit " + input + " " + quoted(output) + " " + effects}, never_ending_file_size);
        if (seconds == 0) {
            // The latest stop taken: accepted, and cut short here by the file size bound.
            EXPECT_EQ(fields["status"], "Failed in writing the output file.") << effects;
            continue;
        }
        EXPECT_EQ(fields["status"], "success") << effects;
        EXPECT_NEAR(seconds_of(output), seconds, 0.001) << effects;
    }
}

TEST_F(EngineCliFaultsTest, WholeFilesWhoseHeaderAnnouncesAWrongLengthExportAllTheyHold)
{
    const auto tone = sound("tone.wav", "3", "sine");
    // A WAV written to a pipe: its header announces a placeholder length (6:45:47 at this rate).
    const ProcessResult piped = run_process({"ffmpeg", "-v", "error", "-i", tone.string(), "-f", "wav", "pipe:"});
    ASSERT_EQ(piped.exit_code, 0);
    write_file(m_folder / "piped.wav", piped.output);
    // An MP3 behind two tags: SoX reads past the first only, and estimates it far too long.
    const auto mp3 = m_folder / "song.mp3";
    run_checked({"sox", tone.string(), mp3.string()});
    write_file(m_folder / "stacked.mp3", id3_tag(200000) + id3_tag(300000) + read_file(mp3));

    auto analysis = run({"analyze " + quoted(m_folder / "piped.wav") + " 0 0 670"});
    EXPECT_EQ(analysis["duration"], "3.000000");
    EXPECT_EQ(analysis["peaks"], "670");

    const auto output = m_folder / "out.wav";
    struct Case {
        std::string input, selection, status;
        double seconds;   // of the output, when it succeeds
    };
    const Case cases[] = {
        {"piped.wav", "", "success", 3.0},
        {"stacked.mp3", "", "success", seconds_of(mp3)},
        {"piped.wav", " trim 0 3", "success", 3.0},
        {"piped.wav", " trim 0 10", "The input file ended sooner than expected.", 0},
        {"stacked.mp3", " trim 1 10", "The input file ended sooner than expected.", 0},
    };
    for (const Case& c : cases) {
        write_file(output, "precious");
        auto fields = run({"edit " + quoted(m_folder / c.input) + " " + quoted(output) + c.selection});
        EXPECT_EQ(fields["status"], c.status) << c.input << c.selection;
        if (c.status == "success") {
            EXPECT_NEAR(seconds_of(output), c.seconds, 0.05) << c.input << c.selection;
        } else {
            EXPECT_TRUE(read_file(output) == "precious") << c.input << c.selection;
        }
    }
}

TEST_F(EngineCliFaultsTest, AudioThatStartsLateInItsContainerIsReadFromItsFirstSample)
{
    // The audio of this Matroska file starts an hour into the container's time.
    const auto tone = sound("tone.wav", "3", "sine");
    const auto late = m_folder / "late.mkv";
    run_checked({"ffmpeg", "-v", "error", "-i", tone.string(), "-output_ts_offset", "3600", "-c:a", "flac", late.string()});
    auto analysis = run({"analyze " + quoted(late) + " 0 0 670"});
    EXPECT_NEAR(std::atof(analysis["duration"].c_str()), 3.0, 0.05);
    EXPECT_EQ(analysis["peaks"], "670");
    EXPECT_NEAR(std::atof(analysis["peak_max"].c_str()), 0.5, 0.02);

    const auto output = m_folder / "out.wav";
    EXPECT_EQ(run({"edit " + quoted(late) + " " + quoted(output)})["status"], "success");
    EXPECT_NEAR(seconds_of(output), 3.0, 0.05);
    // The tone from the first tenth of a second on, not an hour of silence first.
    const ProcessResult start = run_process({"sox", output.string(), "-n", "trim", "0", "0.1", "stat"}, {.capture_errors = true});
    EXPECT_NE(start.output.find("Maximum amplitude:     0.5"), std::string::npos) << start.output;
}

TEST_F(EngineCliFaultsTest, AnMp3OfAFrameOrTwoIsAnsweredCleanly)
{
    const auto mp3 = m_folder / "song.mp3";
    run_checked({"sox", sound("tone.wav", "1", "sine").string(), mp3.string()});
    const std::string bytes = read_file(mp3);
    // Where its first frames start: each one's length follows from its header (MPEG-1 layer III
    // at 44.1 kHz: 144 x bit rate / rate, plus a padding byte).
    constexpr int kbits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    std::vector<std::size_t> frames;
    for (std::size_t at = bytes.find("\xff\xfb"); at != std::string::npos && at + 4 <= bytes.size() && frames.size() < 3;) {
        frames.push_back(at);
        const auto header = static_cast<unsigned char>(bytes[at + 2]);
        if (kbits[header >> 4] == 0)
            break;
        at += 144 * kbits[header >> 4] * 1000 / 44100 + ((header >> 1) & 1);
    }
    ASSERT_EQ(frames.size(), 3u);
    for (const int count : {1, 2}) {
        const auto piece = m_folder / ("frames" + std::to_string(count) + ".mp3");
        write_file(piece, bytes.substr(frames[0], frames[count] - frames[0]));
        const ProcessResult result =
            run_process({engine_cli(), "analyze " + quoted(piece) + " 0 0 670", "edit " + quoted(piece) + " " + quoted(m_folder / "out.wav")},
                        {.seconds = run_bound_seconds, .capture_errors = true});
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
        for (auto fields : blocks(result.output)) {
            const std::string status = fields["status"];
            EXPECT_TRUE(status == "success" || status.starts_with("Can't open") || status.starts_with("Can not open"))
                << count << " frames: " << status;
        }
    }
}

TEST_F(EngineCliFaultsTest, AWriteProtectedOutputIsRefusedAndKept)
{
    const auto input = sound("in.wav", "1", "sine");
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    std::filesystem::permissions(output, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    const ProcessResult result = run_process(as_user({"edit " + quoted(input) + " " + quoted(output)}), {.seconds = run_bound_seconds});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(last_block(result.output)["status"], "Can not open " + output.string() + ".");
    EXPECT_TRUE(read_file(output) == "precious");
    EXPECT_EQ(std::filesystem::status(output).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    expect_only({"in.wav", "out.wav"});
}

TEST_F(EngineCliFaultsTest, AnOutputItsOwnerMayWriteButNotReadIsReplaced)
{
    const auto input = sound("in.wav", "1", "sine");
    const auto output = m_folder / "out.wav";
    write_file(output, "old");
    std::filesystem::permissions(output, std::filesystem::perms::owner_write);
    const ProcessResult result = run_process(as_user({"edit " + quoted(input) + " " + quoted(output)}), {.seconds = run_bound_seconds});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(last_block(result.output)["status"], "success");
    EXPECT_EQ(std::filesystem::status(output).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_write);
    std::filesystem::permissions(output, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    EXPECT_EQ(run_checked({"soxi", "-s", output.string()}), "44100\n");
    expect_only({"in.wav", "out.wav"});
}

TEST_F(EngineCliFaultsTest, ARefusedExportLeavesTheFolderAsItWas)
{
    // 800 s at 8 kHz: a small file, whose 699.1 s or more at 192 kHz in 8 channels of 32 bits
    // would make a WAV file larger than 4 GiB.
    const auto input = m_folder / "in.wav";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", input.string(), "synth", "800", "sine", "440"});
    const auto locked = m_folder / "locked";
    std::filesystem::create_directory(locked);
    write_file(locked / "old.wav", "precious");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    const std::string wide = " -r 192000 -c 8 -b 32 ";
    const std::string too_large = "{} would be larger than 4 GiB, more than a WAV file can hold.";
    const std::string no_temporary = "Can't create a temporary file in " + locked.string() + ": Permission denied";
    struct Case {
        std::string name, options, effects, status;
        bool existing;   // the output exists (holding "precious") before the export
    };
    const Case cases[] = {
        {"weird.txt", " ", "", "Can not open {}.", false},
        {"weird.txt", " ", "", "Can not open {}.", true},
        {"big.wav", wide, "", too_large, false},
        {"big.wav", wide, " trim 10 900 fade q 2 900 2", too_large, true},   // the selection ends with the input
        {"locked/new.wav", " ", "", no_temporary, false},
        {"locked/old.wav", " ", "", no_temporary, true},
        {"big.wav", wide, " trim 0 1", "success", false},   // a selection that fits
    };
    for (const Case& c : cases) {
        const auto output = m_folder / c.name;
        if (c.existing && output.parent_path() != locked)
            write_file(output, "precious");
        std::string status = c.status;
        if (const std::size_t slot = status.find("{}"); slot != std::string::npos)
            status.replace(slot, 2, output.string());
        const ProcessResult result = run_process(as_user({"edit " + quoted(input) + c.options + quoted(output) + c.effects}),
                                                 {.seconds = run_bound_seconds});
        ASSERT_FALSE(result.timed_out) << c.name;
        EXPECT_EQ(last_block(result.output)["status"], status) << c.name;
        if (c.existing) {
            EXPECT_TRUE(read_file(output) == "precious") << c.name;
        } else {
            EXPECT_EQ(std::filesystem::exists(output), status == "success") << c.name;
        }
        if (output.parent_path() != locked)
            std::filesystem::remove(output);
    }
    expect_only({"in.wav", "locked"});
    std::set<std::string> in_locked;
    for (const auto& entry : std::filesystem::directory_iterator(locked))
        in_locked.insert(entry.path().filename().string());
    EXPECT_EQ(in_locked, std::set<std::string>{"old.wav"});
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(EngineCliFaultsTest, AStopSignalResetsTheTaskAndRemovesItsTemporaryFile)
{
    // The input is a FIFO that nobody writes: the edit waits with its temporary file made (held
    // open without a name, or named beside the output where the file system makes no unnamed files).
    const auto fifo = m_folder / "in.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = start_process({engine_cli(), "edit " + quoted(fifo) + " " + quoted(output)});
        ASSERT_GT(pid, 0);
        const bool waiting = eventually([&] { return !files_open_in(pid, m_folder.path()).empty() || names().size() == 3; },
                                        std::chrono::seconds(static_cast<int>(run_bound_seconds)));
        if (!waiting)
            kill(pid, SIGKILL);
        ASSERT_TRUE(waiting) << "no temporary file";
        kill(pid, signal);
        EXPECT_EQ(wait_for_process(pid), 128 + signal);
        EXPECT_TRUE(read_file(output) == "precious") << signal;
        expect_only({"in.wav", "out.wav"});
    }
}

TEST_F(EngineCliFaultsTest, FailuresNameTheUsersOutputNotTheTemporaryFile)
{
    const std::string input = quoted(sound("in.wav", "8", "whitenoise"));
    const TempFolder logs;
    const auto log = logs / "log.txt";
    struct Case {
        std::string options, name;
        std::uint64_t file_size;
        std::string status;
    };
    const Case cases[] = {
        {"-C 1e9", "out.ogg", 0, "Can not open {}."},
        {"-c 32", "out.mp3", 0, "Can not open {}."},
        {"-c 32", "out.m4a", 0, "Can not open {}."},   // more channels than the AAC encoder takes
        {"", "full.ogg", 20000, "Failed in writing the output file."},
    };
    for (const Case& c : cases) {
        const std::string output = (m_folder / c.name).string();
        std::vector<std::string> argv{engine_cli(), "--log", log.string(), "edit " + input + " " + c.options + " " + quoted(output)};
        const ProcessResult result = run_process(argv, {.file_size = c.file_size, .seconds = run_bound_seconds});
        std::string status = c.status;
        if (const std::size_t slot = status.find("{}"); slot != std::string::npos)
            status.replace(slot, 2, output);
        EXPECT_EQ(last_block(result.output)["status"], status) << c.name;
        // Only the reports of the file that could not be opened, SoX's and the FFmpeg format
        // handler's, may name the temporary file.
        bool write_error_logged = false;
        for (const std::string& entry : read_log_entries(log)) {
            if (!entry.starts_with("can't open output file") && !entry.starts_with("libav_startwrite() failed: ")) {
                EXPECT_EQ(entry.find("vlcuttemp"), std::string::npos) << entry;
            }
            write_error_logged = write_error_logged || entry.starts_with("'" + output + "' error writing output file");
        }
        EXPECT_EQ(write_error_logged, c.file_size != 0) << c.name;
    }
    expect_only({"in.wav"});
}

// Lengths that an export must be read to, and those that a header does not tell.

// 600 s at 8 kHz in mono, a second of it 16000 bytes in a WAV.
std::filesystem::path long_tone(const TempFolder& folder)
{
    const auto path = folder / "long.wav";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", path.string(), "synth", "600", "sine", "440", "vol", "0.5"});
    return path;
}

// Ways of changing an input file while it is read.
enum class Change {
    cut_short,
    cut_beyond_selection,
    rewritten_shorter,
    overwritten,
    rewritten_keeping_time,
    touched,
    lengthened,
    replaced,
};
const char* const change_names[] = {"cut short", "cut short beyond the selection", "rewritten shorter",
                                    "overwritten in place", "rewritten in place, its time put back", "touched",
                                    "made longer", "replaced under its name"};

void change_file(const std::filesystem::path& file, Change change)
{
    const std::string bytes = read_file(file);
    const std::string kept = bytes.substr(0, bytes.size() * 187 / 600);
    switch (change) {
    case Change::cut_short:
        std::filesystem::resize_file(file, kept.size());
        break;
    case Change::cut_beyond_selection:
        // To 450 s of 600 s: past the selections of 300 s.
        std::filesystem::resize_file(file, bytes.size() * 450 / 600);
        break;
    case Change::rewritten_shorter:
        write_file(file, kept);
        break;
    case Change::overwritten: {
        // Up to 4 MB of other bytes from a quarter of the file on, its size kept.
        const std::string other(std::min<std::size_t>(4 << 20, bytes.size() / 2), 'Z');
        const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, other.data(), other.size(), static_cast<off_t>(bytes.size() / 4)),
                  static_cast<ssize_t>(other.size()));
        close(fd);
        break;
    }
    case Change::rewritten_keeping_time: {
        // As a tag editor or a synchronising tool may: the same size, the old time put back.
        const auto time = std::filesystem::last_write_time(file);
        change_file(file, Change::overwritten);
        std::filesystem::last_write_time(file, time);
        break;
    }
    case Change::touched:
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now());
        break;
    case Change::lengthened: {
        const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string more(65536, 'Z');
        EXPECT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        close(fd);
        break;
    }
    case Change::replaced: {
        // Another file, cut short, put in its place under its name.
        const std::filesystem::path other = file.string() + ".new";
        write_file(other, kept);
        std::filesystem::rename(other, file);
        break;
    }
    }
}

TEST_F(EngineCliFaultsTest, AnExportOfAnInputChangedWhileItIsReadFailsAndSaysHow)
{
    const auto tone = long_tone(m_folder);
    run_checked({"sox", tone.string(), (m_folder / "long.mp3").string()});
    run_checked({"sox", tone.string(), (m_folder / "long.ogg").string()});
    for (const std::string name : {"long.m4a", "long.mp4", "long.mkv"})
        run_checked({"ffmpeg", "-v", "error", "-i", tone.string(), (m_folder / name).string()});
    const TempFolder logs;
    const std::string ended = "The input file ended sooner than expected.";
    const std::string changed = "The input file changed while it was read.";
    const std::string whole, selection = " trim 0 300";
    struct Case {
        std::string input, effects;
        Change change;
        std::string status;
    };
    const Case cases[] = {
        {"long.wav", whole, Change::cut_short, ended},
        {"long.wav", whole, Change::rewritten_shorter, ended},
        {"long.mp3", whole, Change::cut_short, ended},
        {"long.ogg", whole, Change::cut_short, ended},
        {"long.m4a", whole, Change::cut_short, ended},
        {"long.wav", whole, Change::touched, changed},
        {"long.wav", whole, Change::lengthened, changed},
        {"long.wav", selection, Change::overwritten, changed},
        {"long.mp3", selection, Change::overwritten, changed},
        {"long.m4a", selection, Change::overwritten, changed},
        {"long.wav", selection, Change::touched, changed},
        {"long.m4a", selection, Change::lengthened, changed},
        {"long.wav", selection, Change::cut_short, ended},
        {"long.m4a", selection, Change::cut_short, ended},
        {"long.wav", selection, Change::cut_beyond_selection, changed},
        {"long.m4a", selection, Change::cut_beyond_selection, changed},
        {"long.wav", selection, Change::rewritten_keeping_time, changed},
        {"long.m4a", selection, Change::rewritten_keeping_time, changed},
        {"long.mp4", selection, Change::rewritten_keeping_time, changed},
        {"long.mkv", selection, Change::rewritten_keeping_time, changed},
        {"long.m4a", whole, Change::rewritten_keeping_time, changed},
        {"long.wav", selection, Change::replaced, "success"},
        {"long.m4a", selection, Change::replaced, "success"},
    };
    for (const Case& c : cases) {
        const std::string label = c.input + c.effects + ", " + change_names[static_cast<int>(c.change)];
        const auto input = m_folder / ("in" + c.input.substr(c.input.find('.')));
        std::filesystem::copy_file(m_folder / c.input, input, std::filesystem::copy_options::overwrite_existing);
        // Its time of last modification an hour back: a write in the same tick of the clock as
        // the copy would leave it as it was.
        std::filesystem::last_write_time(input, std::filesystem::last_write_time(input) - std::chrono::hours(1));
        // The export writes into a FIFO that the test does not read until it has changed the
        // input: with the pipe full, the export waits a few seconds into its input however fast
        // it runs, and the change comes while it reads. (An AU file, whose header a writer that
        // cannot seek back leaves right; a WAV's it cannot.)
        HeldFifo output(m_folder / "out.au", HeldFifo::reader);
        ASSERT_TRUE(output.ready()) << label;
        const auto printed = logs / "printed.txt";
        std::filesystem::remove(printed);
        const pid_t pid = start_process({engine_cli(), "edit " + quoted(input) + " " + quoted(m_folder / "out.au") + c.effects}, printed);
        ASSERT_GT(pid, 0);
        const bool waiting = eventually([&] { return output.filled(); }, std::chrono::seconds(static_cast<int>(run_bound_seconds)));
        if (!waiting)
            stop_process(pid);
        ASSERT_TRUE(waiting) << label << ": the export never wrote";
        change_file(input, c.change);
        output.read_to_end();
        EXPECT_EQ(wait_for_process(pid, std::chrono::seconds(static_cast<int>(run_bound_seconds))), c.status == "success" ? 0 : 1) << label;
        EXPECT_EQ(last_block(read_file(printed))["status"], c.status) << label;
    }
    expect_only({"long.wav", "long.mp3", "long.ogg", "long.m4a", "long.mp4", "long.mkv", "in.wav", "in.mp3", "in.ogg",
                 "in.m4a", "in.mp4", "in.mkv"});
}

// The bytes of a FLAC file whose header announces that many frames (its STREAMINFO's 36-bit
// count, which follows the marker, the block header and 13 bytes with its low 4 bits).
std::string announcing_frames(std::string flac, std::uint64_t frames)
{
    flac[21] = static_cast<char>((flac[21] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        flac[22 + i] = static_cast<char>((frames >> (24 - 8 * i)) & 0xFF);
    return flac;
}

TEST_F(EngineCliFaultsTest, ASelectionOfAnExactLengthIsReadToItsEndOrFails)
{
    // 600 s announced, 596 s held: a WAV cut short, a FLAC whose header announces more.
    const std::string bytes = read_file(long_tone(m_folder));
    write_file(m_folder / "short.wav", bytes.substr(0, 44 + 596 * 16000));
    const auto flac = m_folder / "held.flac";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", flac.string(), "synth", "596", "sine", "440"});
    write_file(m_folder / "short.flac", announcing_frames(read_file(flac), 600 * 8000));

    const std::string ended = "The input file ended sooner than expected.";
    const std::pair<std::string, std::string> cases[] = {
        {"short.wav trim 0 600", ended},
        {"short.flac trim 0 600", ended},
        {"short.wav trim 590 10", ended},
        {"short.wav trim 0 596", "success"},
        {"short.flac", "success"},   // a whole file gives all it holds
    };
    const auto output = m_folder / "out.wav";
    for (const auto& [command, status] : cases) {
        write_file(output, "precious");
        const std::size_t blank = command.find(' ');
        const std::string effects = blank == std::string::npos ? "" : command.substr(blank);
        auto fields = run({"edit " + quoted(m_folder / command.substr(0, blank)) + " " + quoted(output) + effects});
        EXPECT_EQ(fields["status"], status) << command;
        if (status != "success") {
            EXPECT_TRUE(read_file(output) == "precious") << command;
        }
    }
}

// The bytes with the size field that lies at the offset from the chunk's name set to a value.
std::string with_size(std::string bytes, const std::string& chunk, std::size_t offset, std::size_t width,
                      std::uint64_t value = 0)
{
    const std::size_t at = bytes.find(chunk);
    if (at != std::string::npos && at + offset + width <= bytes.size())
        for (std::size_t i = 0; i < width; ++i)
            bytes[at + offset + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A chunk of that id whose body is `size` bytes of text, padded to an even size.
std::string text_chunk(const std::string& id, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "Recorded on the roof, take " + std::to_string(text.size()) + ". ";
    text.resize(size);
    std::string chunk = id;
    for (int i = 0; i < 4; ++i)
        chunk += static_cast<char>(size >> (8 * i));
    return chunk + text + std::string(size % 2, '\0');
}

// The WAV's bytes with a chunk put before its "fmt " chunk.
std::string with_chunk_before_format(std::string bytes, const std::string& chunk)
{
    bytes.insert(12, chunk);
    return bytes;
}

TEST_F(EngineCliFaultsTest, AWavThatAnnouncesNoLengthIsAnalysedAndExportedAsLongAsItHolds)
{
    // WAVs that the sox tool wrote to a pipe: their placeholder length reads as unknown.
    const auto piped = [&](const std::string& name, const std::vector<std::string>& format) {
        std::vector<std::string> argv{"sox", "-V1", "-D", "-n", "-r", "8000"};
        argv.insert(argv.end(), format.begin(), format.end());
        argv.insert(argv.end(), {"-t", "wav", "-", "synth", "6", "sine", "440", "vol", "0.5"});
        const ProcessResult result = run_process(argv);
        EXPECT_EQ(result.exit_code, 0) << name;
        write_file(m_folder / name, result.output);
        return result.output;
    };
    const std::string pcm = piped("pcm.wav", {"-c", "2", "-b", "16"});
    const std::string ulaw = piped("ulaw.wav", {"-c", "2", "-e", "u-law"});
    const std::string floats = piped("float.wav", {"-c", "1", "-e", "floating-point", "-b", "32"});
    const std::string ms_adpcm = piped("ms-adpcm.wav", {"-c", "2", "-e", "ms-adpcm"});
    const std::string ima_adpcm = piped("ima-adpcm.wav", {"-c", "2", "-e", "ima-adpcm"});
    const std::string gsm = piped("gsm.wav", {"-c", "1", "-e", "gsm-full-rate"});
    // A data size of 0, and an RF64 whose ds64 chunk gives a data size of 0, before 6 s of data.
    const auto tone = sound("tone.wav", "6", "sine");
    const std::string empty_data = with_size(read_file(tone), "data", 4, 4);
    write_file(m_folder / "empty-data.wav", empty_data);
    const auto rf64 = m_folder / "rf64.wav";
    run_checked({"ffmpeg", "-v", "error", "-i", tone.string(), "-rf64", "always", rf64.string()});
    const std::string empty_rf64 = with_size(read_file(rf64), "ds64", 16, 8);
    write_file(m_folder / "empty-rf64.wav", empty_rf64);
    // Chunks after data of unknown length (tags, cue points), which are no audio; one of an odd
    // size whose pad byte is missing.
    const std::string list = text_chunk("LIST", 4096);
    const std::string tags = text_chunk("id3 ", 1501);
    write_file(m_folder / "pcm-list.wav", pcm + list);
    write_file(m_folder / "unknown-size-list.wav", with_size(pcm, "data", 4, 4, 0xFFFFFFFF) + list);
    write_file(m_folder / "ulaw-tags.wav", ulaw + tags.substr(0, tags.size() - 1));
    write_file(m_folder / "float-list-cue.wav", floats + list + text_chunk("cue ", 28));
    write_file(m_folder / "ms-adpcm-list.wav", ms_adpcm + list);
    write_file(m_folder / "ima-adpcm-tags.wav", ima_adpcm + tags);
    write_file(m_folder / "gsm-list.wav", gsm + list);
    write_file(m_folder / "empty-data-list.wav", empty_data + list);
    write_file(m_folder / "empty-rf64-list.wav", empty_rf64 + list);
    // ADPCM behind a chunk longer than a megabyte before its format.
    write_file(m_folder / "ms-adpcm-behind.wav", with_chunk_before_format(ms_adpcm, text_chunk("LIST", 1100000)));
    write_file(m_folder / "ima-adpcm-behind.wav", with_chunk_before_format(ima_adpcm, text_chunk("LIST", 1100000)));

    const auto output = m_folder / "out.wav";
    for (const char* name : {"pcm.wav", "ulaw.wav", "float.wav", "ms-adpcm.wav", "ima-adpcm.wav", "gsm.wav",
                             "empty-data.wav", "empty-rf64.wav", "pcm-list.wav", "unknown-size-list.wav",
                             "ulaw-tags.wav", "float-list-cue.wav", "ms-adpcm-list.wav", "ima-adpcm-tags.wav",
                             "gsm-list.wav", "empty-data-list.wav", "empty-rf64-list.wav", "ms-adpcm-behind.wav",
                             "ima-adpcm-behind.wav"}) {
        const std::string kind = name;
        auto analysis = run({"analyze " + quoted(m_folder / name) + " 0 0 670"});
        const double duration = std::atof(analysis["duration"].c_str());
        // ADPCM fills its last block: up to 0.06 s at this rate; GSM holds whole blocks of 40 ms.
        if (kind.find("adpcm") != std::string::npos)
            EXPECT_NEAR(duration, 6.0, 0.1) << name;
        else if (kind.starts_with("gsm"))
            EXPECT_NEAR(duration, 6.0, 0.04) << name;
        else
            EXPECT_EQ(duration, 6.0) << name;
        EXPECT_GE(std::atoi(analysis["peaks"].c_str()), 660) << name;
        EXPECT_NEAR(std::atof(analysis["peak_max"].c_str()), 0.5, 0.05) << name;
        EXPECT_EQ(run({"edit " + quoted(m_folder / name) + " " + quoted(output)})["status"], "success") << name;
        EXPECT_NEAR(seconds_of(output), duration, 0.001) << name;
        // What follows the audio is not in it: no burst louder than the tone.
        const std::vector<std::int16_t> samples = ffmpeg_samples(output);
        const auto loudest = std::max_element(samples.begin(), samples.end(), [](std::int16_t a, std::int16_t b) {
            return std::abs(a) < std::abs(b);
        });
        EXPECT_LT(loudest == samples.end() ? 0 : std::abs(*loudest), 0.55 * 32768) << name;
    }

    // Tags after data of size 0 that holds no audio: nothing to analyse or export.
    write_file(m_folder / "no-audio-list.wav", empty_data.substr(0, 44) + list);
    auto analysis = run({"analyze " + quoted(m_folder / "no-audio-list.wav") + " 0 0 670"});
    EXPECT_EQ(std::atof(analysis["duration"].c_str()), 0.0);
    EXPECT_EQ(analysis["peaks"], "0");
    write_file(output, "precious");
    EXPECT_EQ(run({"edit " + quoted(m_folder / "no-audio-list.wav") + " " + quoted(output)})["status"],
              "Nothing was written to the output file.");
    EXPECT_TRUE(read_file(output) == "precious");
}

}  // namespace
