// Times the engine's analysis and edit against the sox tool doing the same work, in one run,
// and prints the ratios (targets: analysis at most 1.2 x sox's decoding, edit at most 1.2 x).
#include "engine/tasks/task_manager.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include "base/text_convert.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// Best of three runs, in seconds.
double best_time(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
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
    while (engine.state() != TaskManager::idle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (TaskManager::status_text() != L"success")
        std::fprintf(stderr, "%s: %s\n", line.c_str(), wide_to_narrow(TaskManager::status_text()).c_str());
}

void report(const char* what, double engine_seconds, double sox_seconds)
{
    std::printf("%-40s engine %7.3f s  sox %7.3f s  ratio %.2f\n", what, engine_seconds, sox_seconds,
                engine_seconds / sox_seconds);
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
        report(("analyze " + file.substr(file.rfind('.'))).c_str(), ours, theirs);
    }
    const double ours = best_time([&] { run_engine(engine, "edit \"" + mp3 + "\" \"" + ogg + "\" trim 600 30"); });
    const double theirs = best_time([&] { run_process({"sox", mp3, ogg, "trim", "600", "30"}); });
    report("edit 30 s of the mp3 to ogg", ours, theirs);
    return 0;
}
