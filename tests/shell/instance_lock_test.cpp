#include "platform/shell/instance_lock.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "support/thread_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Whether a start now would find the lock held: it cannot take it exclusively.
bool held(const std::string& path)
{
    const int probe = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const bool taken = probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0;
    if (probe >= 0)
        close(probe);
    return taken;
}

// Whether the thread of this process pauses between its tries for a lock: it sleeps in poll.
bool pauses(pid_t thread)
{
    const std::optional<long> call = system_call_of(getpid(), thread);
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

// Holds a start's turn from outside, as a start that stalled in its turn would.
class HeldTurn {
public:
    explicit HeldTurn(const std::filesystem::path& file)
        : m_fd(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_EQ(flock(m_fd, LOCK_EX | LOCK_NB), 0) << file;
    }
    ~HeldTurn() { release(); }
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;

    void release()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST(InstanceLockTest, TheFirstHolderIsFirstAndTheLockPassesOnWhenEveryInstanceHasGone)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::wstring name = L"SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938";
    {
        auto first = std::make_unique<shell::InstanceLock>(name);
        EXPECT_TRUE(first->first());
        EXPECT_EQ(first->path(), (runtime / "SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938.lock").string());
        struct stat info{};
        ASSERT_EQ(stat(first->path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        shell::InstanceLock second(name);
        EXPECT_FALSE(second.first());
        // The second still runs when the first has gone: a third is not alone.
        first.reset();
        shell::InstanceLock third(name);
        EXPECT_FALSE(third.first());
    }
    shell::InstanceLock after(name);
    EXPECT_TRUE(after.first());
    // The lock file and the one starts take turns on stay, empty.
    for (const char* file : {"SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938.lock", "SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938.start.lock"}) {
        struct stat info{};
        EXPECT_EQ(stat((runtime / file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_size, 0) << file;
    }

    for (const std::wstring bad : {L"", L"..", L"a/b"}) {
        shell::InstanceLock lock(bad);
        EXPECT_FALSE(lock.first());
        EXPECT_TRUE(lock.path().empty());
    }
}

TEST(InstanceLockTest, WithoutARuntimeFolderTheLockLivesInThePrivateDataFolder)
{
    TempFolder data;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    shell::InstanceLock lock(L"single");
    EXPECT_TRUE(lock.first());
    EXPECT_EQ(lock.path(), (data / "Rud" / "single.lock").string());
}

// Instances started at the same moment, again and again: while none runs, beside a running
// one, or while a first instance holds the lock exclusively to test whether it is alone (then
// the test plays that instance: it ends its test when every start has met it). Each holds its
// shared lock once started; exactly one counts itself alone when none ran before, and begins
// before the others; none does beside another.
TEST(InstanceLockTest, InstancesStartedTogetherEachHoldTheLockAndOneIsAloneOnlyWhenNoneRan)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string path = (runtime / "together.lock").string();
    enum class before { none, running, testing };
    constexpr int starts = 3;
    constexpr int rounds = 20000;
    std::array<std::unique_ptr<shell::InstanceLock>, starts> locks;
    std::array<std::atomic<pid_t>, starts> thread_ids{};
    std::array<int, starts> order{};
    std::atomic<int> begun = 0;
    std::atomic<int> started = 0;
    // The test and the starts meet before each round and after its starts.
    std::barrier meet(starts + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i) {
        threads.emplace_back([&, i] {
            thread_ids[i] = gettid();
            for (int round = 0; round < rounds; ++round) {
                meet.arrive_and_wait();
                locks[i] = std::make_unique<shell::InstanceLock>(L"together", [&, i](bool) { order[i] = begun++; });
                ++started;
                meet.arrive_and_wait();
            }
        });
    }
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const before kind = round % 200 == 199 ? before::testing : round % 2 ? before::running : before::none;
        std::optional<shell::InstanceLock> running;
        int testing = -1;
        if (kind == before::running)
            running.emplace(L"together");
        if (kind == before::testing) {
            testing = open(path.c_str(), O_RDWR | O_CLOEXEC);
            EXPECT_EQ(flock(testing, LOCK_EX | LOCK_NB), 0);
        }
        begun = 0;
        started = 0;
        meet.arrive_and_wait();
        if (kind == before::testing) {
            // Each start has met the test: it is started or pauses for the lock or its turn.
            EXPECT_TRUE(eventually([&] {
                return started + std::count_if(thread_ids.begin(), thread_ids.end(), [](pid_t id) { return pauses(id); }) == starts;
            }));
            EXPECT_EQ(flock(testing, LOCK_SH), 0);
        }
        meet.arrive_and_wait();
        running.reset();
        if (testing >= 0)
            close(testing);

        int alone = 0;
        bool first_began_first = true;
        for (int i = 0; i < starts; ++i) {
            if (locks[i]->first()) {
                ++alone;
                first_began_first = order[i] == 0;
            }
        }
        // Each in turn is the last left: it still holds the lock.
        const int last = round % starts;
        for (int i = 0; i < starts; ++i) {
            if (i != last)
                locks[i].reset();
        }
        const bool last_holds = held(path);
        locks[last].reset();
        const bool passed = alone == (kind == before::none ? 1 : 0) && first_began_first && last_holds && !held(path);
        if (!passed && failed++ < 3) {
            ADD_FAILURE() << "round " << round << ": " << alone << " counted themselves alone"
                          << (kind == before::running ? " beside a running one" : kind == before::testing ? " beside a testing one" : "")
                          << (first_began_first ? "" : ", the first began after another")
                          << (last_holds ? "" : ", start " + std::to_string(last) + " held no lock");
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0) << "rounds failed of " << rounds;
}

// What the first instance does as it begins (emptying the log) comes before anything of an
// instance started beside it: that one waits until the first has begun.
TEST(InstanceLockTest, AnInstanceStartedBesideTheFirstBeginsAfterIt)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::unique_ptr<shell::InstanceLock> second;
    std::atomic<bool> second_begun = false;
    std::atomic<pid_t> second_thread = 0;
    std::thread start;
    shell::InstanceLock first(L"beside", [&](bool alone) {
        EXPECT_TRUE(alone);
        start = std::thread([&] {
            second_thread = gettid();
            second = std::make_unique<shell::InstanceLock>(L"beside", [&](bool) { second_begun = true; });
        });
        EXPECT_TRUE(eventually([&] { return second_begun || (second_thread != 0 && pauses(second_thread)); }));
        EXPECT_FALSE(second_begun) << "the second began before the first had";
    });
    start.join();
    EXPECT_TRUE(second_begun);
    EXPECT_FALSE(second->first());
}

// A start whose turn does not come (the start holding it stalled) waits a bounded time, then
// runs beside the others: not first, so the log it begins is continued, and holding the lock.
TEST(InstanceLockTest, AStartWhoseTurnDoesNotComeRunsBesideTheOthersAfterABoundedWait)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    HeldTurn stalled(runtime / "stalled.start.lock");
    std::unique_ptr<shell::InstanceLock> lock;
    std::optional<bool> begun_first;
    std::atomic<bool> done = false;
    const auto began = std::chrono::steady_clock::now();
    std::thread start([&] {
        lock = std::make_unique<shell::InstanceLock>(L"stalled", [&](bool first) { begun_first = first; });
        done = true;
    });
    const bool bounded = eventually([&] { return done.load(); }, shell::InstanceLock::turn_wait * 10);
    const auto waited = std::chrono::steady_clock::now() - began;
    // A wait without end would keep the thread: the turn comes now.
    stalled.release();
    start.join();
    EXPECT_TRUE(bounded) << "the start waited for its turn without end";
    EXPECT_GE(waited, shell::InstanceLock::turn_wait);
    EXPECT_EQ(begun_first, false);
    EXPECT_FALSE(lock->first());
    EXPECT_TRUE(held(lock->path()));
}

// A start that fails as it begins (its log cannot be started) leaves neither the lock nor its
// turn held: the next start is alone.
TEST(InstanceLockTest, AStartThatFailsAsItBeginsHoldsNothing)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_THROW(shell::InstanceLock(L"failing", [](bool) { throw std::runtime_error("no log"); }), std::runtime_error);
    EXPECT_FALSE(held((runtime / "failing.lock").string()));
    EXPECT_FALSE(held((runtime / "failing.start.lock").string()));
    shell::InstanceLock next(L"failing");
    EXPECT_TRUE(next.first());
}

// A turn file that cannot be opened (a folder of that name) leaves a lone start first, so it
// begins a new log; one started beside it is not first.
TEST(InstanceLockTest, WithoutATurnFileALoneStartIsStillFirst)
{
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::filesystem::create_directory(runtime / "turnless.start.lock");
    std::optional<bool> begun_first;
    shell::InstanceLock lone(L"turnless", [&](bool first) { begun_first = first; });
    EXPECT_EQ(begun_first, true);
    EXPECT_TRUE(lone.first());
    shell::InstanceLock beside(L"turnless", [&](bool first) { begun_first = first; });
    EXPECT_EQ(begun_first, false);
    EXPECT_FALSE(beside.first());
}

}  // namespace
