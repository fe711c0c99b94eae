// Times the engine's analysis and edit against the sox tool doing the same work, in one run,
// and prints the ratios (targets: analysis at most 1.2 x sox's decoding, edit at most 1.2 x).
// Then a WAV that announces no length (as one written to a pipe) against the same file that
// announces it (targets: a 1 s piece and an analysis at most 1.2 x), and such a WAV whose audio
// looks like a run of chunks against one of noise (at most 1.5 x).
#include "engine/tasks/task_manager.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include "base/text_convert.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

namespace {

// Best of that many runs, in seconds.
double best_time(const std::function<void()>& work, int runs = 3)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void run_engine(TaskManager& engine, const std::string& line)
{
    if (engine.execute(narrow_to_wide(line)) != 0)
        std::fprintf(stderr, "refused: %s\n", line.c_str());
    // Polled often: a piece of a file takes a few milliseconds.
    while (engine.state() != TaskManager::idle)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (TaskManager::status_text() != L"success")
        std::fprintf(stderr, "%s: %s\n", line.c_str(), wide_to_narrow(TaskManager::status_text()).c_str());
}

void report(const std::string& what, double seconds, const char* peer, double peer_seconds)
{
    std::printf("%-44s %7.3f s  %-9s %7.3f s  ratio %.2f\n", what.c_str(), seconds, peer, peer_seconds,
                seconds / peer_seconds);
}

// The header that the sox tool writes to a pipe for 16-bit stereo at 44.1 kHz: its data chunk
// announces no length.
std::string piped_header()
{
    const std::string piped =
        run_process({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", "-", "trim", "0", "0.01"}).output;
    return piped.substr(0, 44);
}

// The seconds that a command takes on each file of a pair, the best of nine runs each, the runs
// of the two taking turns so that both see the same state of the machine.
std::pair<double, double> best_times(TaskManager& engine, const std::string& command, const std::string& file,
                                     const std::string& other_file, const std::string& arguments)
{
    std::pair<double, double> best{1e9, 1e9};
    for (int i = 0; i < 9; ++i) {
        best.first = std::min(best.first, best_time([&] { run_engine(engine, command + " \"" + file + "\"" + arguments); }, 1));
        best.second = std::min(best.second, best_time([&] { run_engine(engine, command + " \"" + other_file + "\"" + arguments); }, 1));
    }
    return best;
}

// Times a 1 s piece from `start` seconds on and an analysis of each file of a pair (the same
// audio, or audio of the same length) and reports the first against the second.
void compare(TaskManager& engine, const std::string& what, const std::string& file, const char* peer,
             const std::string& peer_file, const std::string& start, const std::string& output)
{
    const auto [piece, peer_piece] = best_times(engine, "edit", file, peer_file, " \"" + output + "\" trim " + start + " 1");
    report("1 s piece of " + what, piece, peer, peer_piece);
    const auto [analysis, peer_analysis] = best_times(engine, "analyze", file, peer_file, " 0 0 670");
    report("analysis of " + what, analysis, peer, peer_analysis);
}

}  // namespace

int main()
{
    TempFolder folder;
    const std::string wav = (folder / "long.wav").string();
    const std::string mp3 = (folder / "long.mp3").string();
    const std::string ogg = (folder / "cut.ogg").string();
    std::printf("making 20-minute fixtures...\n");
    run_process({"sox", "-n", "-r", "44100", "-c", "2", wav, "synth", "1200", "sine", "300-3000", "vol", "0.5"});
    run_process({"sox", wav, mp3});

    TaskManager engine;
    for (const std::string& file : {wav, mp3}) {
        const double ours = best_time([&] { run_engine(engine, "analyze \"" + file + "\" 0 0 670"); });
        const double theirs = best_time([&] { run_process({"sox", file, "-n"}); });
        report("analyze " + file.substr(file.rfind('.')), ours, "sox", theirs);
    }
    const double ours = best_time([&] { run_engine(engine, "edit \"" + mp3 + "\" \"" + ogg + "\" trim 600 30"); });
    const double theirs = best_time([&] { run_process({"sox", mp3, ogg, "trim", "600", "30"}); });
    report("edit 30 s of the mp3 to ogg", ours, "sox", theirs);

    std::printf("making a 25-minute WAV that announces its length and one that does not...\n");
    const std::string header = piped_header();
    const std::string announced = (folder / "announced.wav").string();
    const std::string unannounced = (folder / "unannounced.wav").string();
    run_process({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", announced, "synth", "1500", "sine", "300-3000", "vol", "0.5"});
    write_file(unannounced, header + read_file(announced).substr(header.size()));
    const std::string out = (folder / "piece.wav").string();
    compare(engine, "25 min announcing no length", unannounced, "announced", announced, "600", out);

    // 4 MB of audio, announcing no length: bytes that read as chunks of 0 bytes each (every one
    // followed by another) against noise.
    const std::size_t audio_bytes = 4 << 20;
    std::string chunks;
    while (chunks.size() < audio_bytes)
        chunks += std::string("LIST\0\0\0\0", 8);
    const std::string chunk_like = (folder / "chunk_like.wav").string();
    const std::string noise = (folder / "noise.wav").string();
    write_file(chunk_like, header + chunks + "end");
    write_file(noise, header + run_process({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "raw", "-",
                                            "synth", std::to_string(audio_bytes / 4) + "s", "whitenoise"}).output + "end");
    compare(engine, "4 MB that looks like chunks", chunk_like, "noise", noise, "10", out);
    return 0;
}
