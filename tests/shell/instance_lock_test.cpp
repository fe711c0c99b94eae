#include "platform/shell/instance_lock.h"
#include "support/eventually.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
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

// The flock requests of this process that wait for a lock ("->" in /proc/locks).
int waiting_lock_requests()
{
    std::ifstream locks("/proc/locks");
    const std::string pid = std::string(" ").append(std::to_string(getpid())).append(" ");
    int waiting = 0;
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(pid) != std::string::npos)
            ++waiting;
    }
    return waiting;
}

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
    std::array<int, starts> order{};
    std::atomic<int> begun = 0;
    std::atomic<int> started = 0;
    // The test and the starts meet before each round and after its starts.
    std::barrier meet(starts + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i) {
        threads.emplace_back([&, i] {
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
            EXPECT_TRUE(eventually([&] { return started + waiting_lock_requests() == starts; }));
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
    std::thread start;
    shell::InstanceLock first(L"beside", [&](bool alone) {
        EXPECT_TRUE(alone);
        start = std::thread([&] {
            second = std::make_unique<shell::InstanceLock>(L"beside", [&](bool) { second_begun = true; });
        });
        EXPECT_TRUE(eventually([&] { return second_begun || waiting_lock_requests() > 0; }));
        EXPECT_FALSE(second_begun) << "the second began before the first had";
    });
    start.join();
    EXPECT_TRUE(second_begun);
    EXPECT_FALSE(second->first());
}

}  // namespace
