// A short fuzz run of the engine through engine_cli: mutated command lines and damaged media
// files, made at test time from a random seed. Each run is bounded in time and file size and
// fails on a sanitizer report, a death by a signal, a hang, a "success" whose output is empty or
// unreadable, an existing file changed by a task that did not succeed, or a temporary file left.
//
// CUT_FUZZ_SEED=<number> repeats a run; CUT_FUZZ_SCALE=<n> makes every shard n times bigger.
#include "command_mutator.h"
#include "engine_cli_output.h"
#include "media_damage.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/command/options_parser.h"
#include "engine/io/temporary_output.h"
#include "engine/tasks/audio_engine.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

// engine_cli runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

constexpr int shards = 4;
constexpr int commands_per_shard = 40;
constexpr double task_timeout_seconds = 3;   // engine_cli then resets the task
constexpr double hang_seconds = 120;         // far beyond any run: a run that takes longer hangs
constexpr std::uint64_t file_size_limit = 64 << 20;

std::uint64_t fuzz_seed()
{
    static const std::uint64_t seed = [] {
        if (const char* given = std::getenv("CUT_FUZZ_SEED"))
            return static_cast<std::uint64_t>(std::strtoull(given, nullptr, 10));
        std::random_device device;
        return (std::uint64_t{device()} << 32) | device();
    }();
    return seed;
}

int fuzz_scale()
{
    const char* given = std::getenv("CUT_FUZZ_SCALE");
    return given ? std::max(1, std::atoi(given)) : 1;
}

// The commands the program sends, and some the engine must refuse or survive.
const char* const seed_commands[] = {
    R"(analyze "in.wav" 0 0 670)",
    R"(analyze "in.mp3" 0 0 670)",
    R"(play "in.wav" trim 0.500000)",
    R"(play -v 0.500000 "in.ogg" trim 0.200000 1.000000 fade q 0 1.000000 0)",
    R"(edit "in.wav" "out.wav" trim 0.500000 1.000000 fade q 0 1.000000 0)",
    R"(edit -v 1.500000 "in.mp3" -c 2 -C -4.200000 "out.mp3" trim 0.200000 1.500000 fade q 1 1.500000 0)",
    R"(edit "in.flac" -c 2 -C 3.000000 "out.ogg" trim 0.000000 1.000000)",
    R"(edit "in.m4a" -C 100.000000 "out.m4r" trim 0.100000 1.000000 fade q 0 1.000000 1)",
    R"(edit "in8k.wav" -r 44100 -c 2 "out.wav" rate -v channels 2)",
    R"(edit "in.wav" "out.flac" speed 2 tempo 1.5 phaser 0.8 0.74 3 0.4 0.5 -t)",
    R"(edit "in.wav" "out.wav" crop 0.5 1 speexdsp vol 0.5 dither)",
    R"(edit "in.wav" "out.wav" delay 0.1 pad 0.2 reverse)",
    R"(record "out.wav" trim 0 1)",
};

const std::vector<std::string> inputs = {"in.wav", "in8k.wav", "in.mp3", "in.ogg", "in.flac", "in.m4a"};
const std::vector<std::string> outputs = {"out.wav", "out.mp3", "out.ogg", "out.m4r", "out.flac"};
// Names the mutator may put in place of a file name: the files above, playlists, a FIFO that
// nobody writes, standard input or output, a folder and a missing file.
const std::vector<std::string> file_names = {"in.wav", "in8k.wav", "in.mp3", "in.ogg",  "in.flac", "in.m4a",
                                             "out.wav", "out.mp3", "out.ogg", "out.m4r", "empty.m3u", "one.m3u",
                                             "fifo.wav", "-",      ".",       "missing.wav"};

std::string precious(const std::string& name)
{
    return "precious " + name;
}

// Seconds of audio in the file as ffprobe or soxi read it; 0 when neither can.
double readable_seconds(const std::filesystem::path& file)
{
    for (const std::vector<std::string>& probe :
         {std::vector<std::string>{"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()},
          std::vector<std::string>{"soxi", "-D", file.string()}}) {
        const ProcessResult result = run_process(probe, {.seconds = hang_seconds});
        const double seconds = std::atof(result.output.c_str());
        if (result.exit_code == 0 && seconds > 0)
            return seconds;
    }
    return 0;
}

// Output types whose files ffprobe or soxi read back without being told their format.
bool self_describing(const FileParameter& output)
{
    static const char* const types[] = {"", "wav", "mp3", "ogg", "vorbis", "flac", "m4a", "m4r", "aiff", "au"};
    return std::find(std::begin(types), std::end(types), output.type) != std::end(types);
}

class EngineFuzzTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { start_audio_engine(); }
    static void TearDownTestSuite() { stop_audio_engine(); }

    void SetUp() override
    {
        make_inputs();
        ASSERT_EQ(mkfifo((m_work / "fifo.wav").c_str(), 0600), 0);
        m_old_folder = std::filesystem::current_path();
        std::filesystem::current_path(m_work.path());
    }
    void TearDown() override { std::filesystem::current_path(m_old_folder); }

    void make_inputs()
    {
        const auto make = [&](const std::string& name, const std::string& rate, const std::string& channels) {
            run_checked({"sox", "-D", "-n", "-r", rate, "-c", channels, (m_originals / name).string(), "synth", "2",
                         "sine", "300-900", "vol", "0.5"});
        };
        make("in.wav", "44100", "2");
        make("in8k.wav", "8000", "1");
        make("in.mp3", "44100", "2");
        make("in.ogg", "22050", "2");
        make("in.flac", "48000", "1");
        run_checked({"ffmpeg", "-v", "error", "-i", (m_originals / "in.wav").string(), (m_originals / "in.m4a").string()});
        write_file(m_originals / "empty.m3u", "#EXTM3U\n# nothing\n");
        write_file(m_originals / "one.m3u", "in.wav\n");
    }

    // The working folder as every case starts: the inputs as made, every possible output
    // holding bytes that only a successful edit may replace, the FIFO.
    void prepare_case()
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_work.path())) {
            if (entry.path().filename() != "fifo.wav")
                std::filesystem::remove_all(entry.path());
        }
        for (const auto& entry : std::filesystem::directory_iterator(m_originals.path()))
            std::filesystem::copy_file(entry.path(), m_work / entry.path().filename().string());
        for (const std::string& name : outputs)
            write_file(m_work / name, precious(name));
    }

    ProcessResult run_engine(const std::vector<std::string>& commands)
    {
        std::vector<std::string> argv{engine_cli(), "--timeout", std::to_string(task_timeout_seconds)};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return run_process(argv, {.file_size = file_size_limit, .seconds = hang_seconds, .capture_errors = true});
    }

    // What went wrong in the run; empty when nothing did.
    std::string problem(const ProcessResult& result, const std::vector<std::string>& commands)
    {
        if (result.timed_out)
            return "hang";
        for (const char* report : {"Sanitizer", "runtime error:"}) {
            if (result.output.find(report) != std::string::npos)
                return "sanitizer report";
        }
        if (result.exit_code >= 128 || result.exit_code < 0)
            return "ended by signal " + std::to_string(result.exit_code - 128);
        const std::vector<std::map<std::string, std::string>> answers = blocks(result.output);
        std::set<std::filesystem::path> written;
        for (std::size_t i = 0; i < answers.size() && i < commands.size(); ++i) {
            auto fields = answers[i];
            // A task that ran into the timeout was stopped: its "success" is the status it kept.
            if (fields["answer"] != "0" || fields["status"] != "success" || fields.contains("timeout"))
                continue;
            const std::optional<EditOutput> output = edit_output(commands[i]);
            if (!output)
                continue;
            written.insert(std::filesystem::weakly_canonical(output->path));
            std::error_code missing;
            const auto size = std::filesystem::file_size(output->path, missing);
            if (missing || size == 0 || (output->readable_back && readable_seconds(output->path) == 0))
                return "\"success\" with an empty or unreadable output: " + commands[i];
        }
        for (const std::string& name : outputs) {
            const auto path = std::filesystem::weakly_canonical(m_work / name);
            if (!written.contains(path) && (!std::filesystem::exists(path) || read_file(path) != precious(name)))
                return name + " changed by a task that did not succeed";
        }
        for (const auto& entry : std::filesystem::directory_iterator(m_work.path())) {
            if (entry.path().filename().string().starts_with("vlcuttemp"))
                return "temporary file left: " + entry.path().filename().string();
        }
        return {};
    }

    struct EditOutput {
        std::filesystem::path path;
        bool readable_back;   // by ffprobe or soxi without being told its format
    };

    // The output file of an edit command, when it writes to a file.
    static std::optional<EditOutput> edit_output(const std::string& command)
    {
        // The engine takes a line for an edit when it begins with the word in any case.
        if (command.size() < 4 || strncasecmp(command.c_str(), "edit", 4) != 0)
            return std::nullopt;
        try {
            const auto task = parse_task_parameters(narrow_to_wide(command));
            const FileParameter& output = task->files.back();
            if (task->mode != 0 || !TemporaryOutput::suits(output))
                return std::nullopt;
            return EditOutput{output.name, self_describing(output)};
        } catch (const vl_error&) {
            return std::nullopt;
        }
    }

    void report(const std::string& found, const std::string& what, const ProcessResult& result)
    {
        if (found.empty())
            return;
        const std::string tail = result.output.substr(result.output.size() > 4000 ? result.output.size() - 4000 : 0);
        ADD_FAILURE() << found << "\n  case: " << what << "\n  repeat with CUT_FUZZ_SEED=" << fuzz_seed()
                      << " (shard " << GetParam() << ")\n" << tail;
    }

    std::mt19937_64 shard_random(std::uint64_t kind) const
    {
        return std::mt19937_64(fuzz_seed() ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(GetParam() + 1)) ^ kind);
    }

    TempFolder m_originals;
    TempFolder m_work;
    std::filesystem::path m_old_folder;
    // Playback goes into a file; no sound server is reached (recording fails at once).
    const ScopedEnv m_driver{"AUDIODRIVER", "wav"};
    const ScopedEnv m_device{"AUDIODEV", "played.wav"};
    const ScopedEnv m_server{"PULSE_SERVER", "unix:/nonexistent"};
};

TEST_P(EngineFuzzTest, MutatedCommandLines)
{
    RecordProperty("fuzz_seed", std::to_string(fuzz_seed()));
    std::mt19937_64 random = shard_random(1);
    CommandMutator mutator(random());
    for (int i = 0; i < commands_per_shard * fuzz_scale(); ++i) {
        const std::string command = mutator.mutate(seed_commands[random() % std::size(seed_commands)], file_names);
        prepare_case();
        const ProcessResult result = run_engine({command});
        report(problem(result, {command}), command, result);
    }
}

TEST_P(EngineFuzzTest, DamagedMediaFiles)
{
    RecordProperty("fuzz_seed", std::to_string(fuzz_seed()));
    std::mt19937_64 random = shard_random(2);
    int round = 0;
    for (int repeat = 0; repeat < fuzz_scale(); ++repeat) {
        for (const std::string& input : inputs) {
            for (const Damage damage : all_damages) {
                prepare_case();
                const std::string extension = input.substr(input.find('.'));
                const std::string bad = "bad" + extension;
                write_file(m_work / bad, damaged(read_file(m_work / input), damage, random));
                // Analysed, then exported whole or in part, to each output format in turn.
                const std::string output = outputs[round % outputs.size()];
                const std::string selection = round++ % 2 == 0 ? "" : " trim 0.500000 1.000000 fade q 0 1.000000 0";
                const std::vector<std::string> commands = {
                    "analyze \"" + bad + "\" 0 0 670",
                    "edit \"" + bad + "\" \"" + output + "\"" + selection,
                };
                const ProcessResult result = run_engine(commands);
                report(problem(result, commands), input + ", " + damage_name(damage) + ", to " + output, result);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, EngineFuzzTest, ::testing::Range(0, shards));

}  // namespace
