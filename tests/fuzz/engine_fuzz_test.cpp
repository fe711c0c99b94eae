// A short fuzz run of the engine through engine_cli: mutated command lines, damaged media files,
// every effect with edge arguments on sources at odd rates and channel counts, and exports to
// every output format stopped while they write, made at test time from a random seed. Each run
// is bounded in time and file size and fails on a sanitizer report, a death by a signal, a hang,
// a "reset" that does not return at once, a task run to its end that writes without end, a
// "success" whose output is empty or unreadable, a whole-file export of a file that announces a
// wrong length that does not succeed, an existing file changed by a task that did not succeed,
// or a temporary file left.
//
// CUT_FUZZ_SEED=<number> repeats a run; CUT_FUZZ_SCALE=<n> makes every shard n times bigger.
#include "command_mutator.h"
#include "engine_cli_output.h"
#include "media_damage.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/command/options_parser.h"
#include "engine/effects/effect_arguments.h"
#include "engine/io/temporary_output.h"
#include "engine/tasks/audio_engine.h"
#include "support/child_process.h"
#include "support/process.h"
#include "support/sanitizer_option.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

// engine_cli runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS",
                               sanitizer_option("suppressions", CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt"));

constexpr int shards = 4;
constexpr int commands_per_shard = 40;
constexpr double task_timeout_seconds = 3;   // engine_cli then resets the task
// For a task that runs to its end: far beyond any that ends by itself.
constexpr double ending_timeout_seconds = 60;
constexpr double hang_seconds = 120;         // far beyond any run: a run that takes longer hangs
constexpr std::uint64_t file_size_limit = 64 << 20;
// A "reset" returns at once (it ends the running effect's step); one that takes longer than
// this holds the user's Stop.
constexpr double reset_bound_seconds = 10;

// Arguments on and beyond the edges of what effects take, given alone, twice and three times.
// "-n -1e10" gives gain its scan and a level whose factor is 0.
const char* const edge_arguments[] = {"0",   "-0",  "-1",     "1e9",     "-1e9", "2147483647", "nan", "inf",
                                      "1e-9", "0.5", "100000", "1:00:00", "0,0",  "-",          "q",   "-n -1e10"};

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
    R"(edit "in.wav" "out.wav" gain -n -3 rate -v 22050 channels 1 dither -s)",
    R"(edit "in.flac" -r 768000 "out.wav" trim 0 1 gain -e 1 fade h 0.5)",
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

// Whether a task runs the effect with these arguments (blank-separated words): the engine
// refuses the others before they start.
bool runs(const std::string& effect, const std::string& arguments)
{
    std::istringstream words(arguments);
    const std::vector<std::string> argv{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    std::vector<const char*> pointers;
    for (const std::string& word : argv)
        pointers.push_back(word.c_str());
    return effect_arguments_acceptable(effect.c_str(), static_cast<int>(pointers.size()), pointers.data());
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
        // Sources at odd rates and channel counts, for the sweep of every effect.
        make("odd768k.wav", "768000", "1");
        make("odd7.wav", "7", "1");
        make("odd3.wav", "11025", "3");
        make("odd32.wav", "8000", "32");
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

    ProcessResult run_engine(const std::vector<std::string>& commands, double timeout_seconds = task_timeout_seconds)
    {
        std::vector<std::string> argv{engine_cli(), "--timeout", std::to_string(timeout_seconds)};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return run_process(argv, {.file_size = file_size_limit, .seconds = hang_seconds, .capture_errors = true});
    }

    struct TimedRun {
        ProcessResult result;
        std::vector<std::chrono::steady_clock::time_point> arrivals;   // of each block printed
    };

    // Runs engine_cli as run_engine does, noting when each block of its output arrives.
    TimedRun run_engine_timed(const std::vector<std::string>& commands)
    {
        const auto output = m_originals / "timed.txt";
        std::filesystem::remove(output);
        std::vector<std::string> argv{engine_cli(), "--timeout", std::to_string(task_timeout_seconds)};
        argv.insert(argv.end(), commands.begin(), commands.end());
        TimedRun run;
        const pid_t pid = start_process(argv, output);
        if (pid < 0) {
            run.result.exit_code = -1;
            return run;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hang_seconds);
        for (bool ended = false; !ended;) {
            int status = 0;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (ended)
                run.result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            run.result.output = read_file(output);
            std::size_t printed = 0;
            for (std::size_t at = run.result.output.find("\n\n"); at != std::string::npos;
                 at = run.result.output.find("\n\n", at + 2))
                ++printed;
            while (run.arrivals.size() < printed)
                run.arrivals.push_back(std::chrono::steady_clock::now());
            if (!ended && std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                run.result.timed_out = true;
                break;
            }
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return run;
    }

    // A "reset" that followed a "wait:" and did not return at once.
    static std::string held_reset(const TimedRun& run, const std::vector<std::string>& commands)
    {
        for (std::size_t i = 1; i < commands.size() && i < run.arrivals.size(); ++i) {
            if (commands[i] != "reset" || !commands[i - 1].starts_with("wait:"))
                continue;
            const std::chrono::duration<double> held = run.arrivals[i] - run.arrivals[i - 1];
            if (held.count() > reset_bound_seconds)
                return "\"reset\" held for " + std::to_string(held.count()) + " s after " + commands[i - 2];
        }
        return {};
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

    // A task of the run that ran into its timeout or wrote past the file size limit: from the
    // short sources here, one that does so writes without end.
    static std::string never_ended(const ProcessResult& result, const std::vector<std::string>& commands)
    {
        const std::vector<std::map<std::string, std::string>> answers = blocks(result.output);
        for (std::size_t i = 0; i < answers.size() && i < commands.size(); ++i) {
            auto fields = answers[i];
            if (fields.contains("timeout") || fields["status"] == "Failed in writing the output file.")
                return "wrote without end: " + commands[i];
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

    // Says which case runs, so that a run stopped from outside can be repeated up to it.
    void announce(int number, const std::string& what) const
    {
        if (number == 0)
            std::printf("CUT_FUZZ_SEED=%llu, shard %d\n", static_cast<unsigned long long>(fuzz_seed()), GetParam());
        std::printf("case %d: %s\n", number, what.c_str());
        std::fflush(stdout);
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
    std::mt19937_64 random = shard_random(1);
    CommandMutator mutator(random());
    for (int i = 0; i < commands_per_shard * fuzz_scale(); ++i) {
        const std::string command = mutator.mutate(seed_commands[random() % std::size(seed_commands)], file_names);
        announce(i, command);
        prepare_case();
        const ProcessResult result = run_engine({command});
        report(problem(result, {command}), command, result);
    }
}

TEST_P(EngineFuzzTest, DamagedMediaFiles)
{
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
                const std::string selection = round % 2 == 0 ? "" : " trim 0.500000 1.000000 fade q 0 1.000000 0";
                const std::vector<std::string> commands = {
                    "analyze \"" + bad + "\" 0 0 670",
                    "edit \"" + bad + "\" \"" + output + "\"" + selection,
                };
                const std::string what = input + ", " + damage_name(damage) + ", to " + output + selection;
                announce(round++, what);
                const ProcessResult result = run_engine(commands);
                std::string found = problem(result, commands);
                // A whole WAV or MP3 that merely announces a wrong length is exported whole.
                if (found.empty() && damage == Damage::wrong_length && selection.empty() && extension != ".ogg" &&
                    extension != ".flac" && extension != ".m4a") {
                    auto answers = blocks(result.output);
                    if (answers.size() < 2 || answers[1]["status"] != "success")
                        found = "a whole file that announces a wrong length was not exported";
                }
                report(found, what, result);
            }
        }
    }
}

TEST_P(EngineFuzzTest, EveryEffectWithEdgeArguments)
{
    // Every effect that a command may name (the program's own, then SoX's), a share of them in
    // each shard, run on sources at odd rates and channel counts and reset while it runs, then
    // each run to its end.
    std::vector<std::string> effects = {"crop", "speexdsp"};
    for (const sox_effect_fn_t* fn = sox_get_effect_fns(); fn && *fn; ++fn) {
        if (const sox_effect_handler_t* handler = (*fn)(); handler && handler->name)
            effects.push_back(handler->name);
    }
    const std::vector<std::string> sources = {"odd768k.wav", "odd7.wav", "odd3.wav", "odd32.wav", "in.mp3"};
    std::mt19937_64 random = shard_random(3);
    int round = 0;
    for (std::size_t e = static_cast<std::size_t>(GetParam()); e < effects.size(); e += shards) {
        for (int repeat = 0; repeat < fuzz_scale(); ++repeat) {
            prepare_case();
            std::vector<std::string> argument_sets{""};
            for (const char* edge : edge_arguments) {
                const std::string word = std::string(" ") + edge;
                argument_sets.insert(argument_sets.end(), {word, word + word, word + word + word});
            }
            std::vector<std::string> commands;
            std::vector<std::string> to_the_end;
            for (const std::string& arguments : argument_sets) {
                const std::string& source = sources[random() % sources.size()];
                commands.push_back("&edit \"" + source + "\" \"sweep.wav\" " + effects[e] + arguments);
                commands.push_back("wait:" + std::to_string(random() % 60));
                commands.push_back("reset");
                if (runs(effects[e], arguments))
                    to_the_end.push_back("edit \"odd7.wav\" \"sweep.wav\" " + effects[e] + arguments);
            }
            announce(round++, effects[e]);
            const TimedRun run = run_engine_timed(commands);
            std::string found = problem(run.result, commands);
            if (found.empty())
                found = held_reset(run, commands);
            report(found, effects[e] + " with edge arguments", run.result);

            // The tasks that run (the others are refused before they start) run to their ends on
            // the source at the lowest rate, where the longest output an effect may write (a
            // fade's silence up to its latest stop, 2^31 ms at 7 Hz: 30 MB) stays below the file
            // size limit.
            if (to_the_end.empty())
                continue;
            prepare_case();
            const ProcessResult ended = run_engine(to_the_end, ending_timeout_seconds);
            found = problem(ended, to_the_end);
            if (found.empty())
                found = never_ended(ended, to_the_end);
            report(found, effects[e] + " with edge arguments, to the end", ended);
        }
    }
}

TEST_P(EngineFuzzTest, ExportsStoppedWhileTheyWrite)
{
    // Every output the program writes, with the options its main view gives them (MP3 at a
    // variable and at a constant bit rate, Ogg, WAV, m4r), from a stereo and a mono source, a
    // share of them in each shard, stopped at random moments of the export.
    const char* const outputs_as_built[] = {R"(-c 2 -C -4.200000 "stopped.mp3")", R"(-c 2 -C 192.200000 "stopped.mp3")",
                                            R"(-c 2 -C 5.000000 "stopped.ogg")", R"("stopped.wav")",
                                            R"(-C 200.000000 "stopped.m4r")"};
    const char* const sources[] = {"long_stereo.wav", "long_mono.wav"};
    for (const auto& [name, channels] : {std::pair{sources[0], "2"}, std::pair{sources[1], "1"}}) {
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", channels, (m_originals / name).string(), "synth", "30",
                     "sine", "300-900", "vol", "0.5"});
    }
    const char* const selections[] = {"", " trim 1.000000 20.000000 fade q 2 20.000000 2"};
    std::mt19937_64 random = shard_random(4);
    int round = 0;
    for (std::size_t c = static_cast<std::size_t>(GetParam()); c < std::size(outputs_as_built) * std::size(sources);
         c += shards) {
        const std::string output = outputs_as_built[c % std::size(outputs_as_built)];
        const std::string source = sources[c / std::size(outputs_as_built)];
        for (int repeat = 0; repeat < fuzz_scale(); ++repeat) {
            prepare_case();
            std::vector<std::string> commands;
            for (const char* selection : selections) {
                for (int stop = 0; stop < 3; ++stop) {
                    commands.push_back("&edit \"" + source + "\" " + output + selection);
                    commands.push_back("wait:" + std::to_string(random() % 800));
                    commands.push_back("reset");
                }
            }
            const std::string what = source + " to " + output + ", stopped";
            announce(round++, what);
            const TimedRun run = run_engine_timed(commands);
            std::string found = problem(run.result, commands);
            if (found.empty())
                found = held_reset(run, commands);
            report(found, what, run.result);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, EngineFuzzTest, ::testing::Range(0, shards), ::testing::PrintToStringParamName());

}  // namespace
