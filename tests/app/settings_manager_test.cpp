/*
 * Tests main_settings loading and saving against a config folder inside a temporary folder.
 * Helpers build settings bytes in UTF-16LE, capture what a call throws, and list the files in a
 * folder, while the fixture makes the config folder and loads from its parent. The tests cover the
 * order of precedence between the command line, misc.cfg and the profile file, the text encodings,
 * round trips of saved text, refused command lines, and files that fail to load and are moved
 * aside as ".bad". They also cover clamping of quality values, special files, write failures, and
 * which profile names may become file names.
 */
#include "app/settings/settings_manager.h"
#include "base/log.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "support/log_entries.h"
#include "support/message_catalog.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/without_file_override.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <locale>
#include <map>

namespace {

// Settings file bytes as the program writes them: UTF-16LE with its byte-order mark, CR LF.
std::string utf16_file(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    // Each character becomes its byte followed by a zero byte, and a '\n' is preceded by a CR
    // written the same way, so "a\n" gives FF FE 61 00 0D 00 0A 00.
    for (const char c : ascii) {
        if (c == '\n')
            bytes += std::string("\r\0", 2);
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// What a call threw: "vl_error: <message>", "exception", or "none".
std::string failure_of(const std::function<void()>& call)
{
    // vl_error is caught before std::exception, so its message is kept even if it derives from
    // std::exception; exceptions of other types propagate.
    try {
        call();
    } catch (const vl_error& error) {
        return "vl_error: " + wide_to_narrow(error.message());
    } catch (const std::exception&) {
        return "exception";
    }
    return "none";
}

std::vector<std::string> files_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    // Paths are relative to the folder and include what lies inside subfolders, for example
    // "misc.cfg/inside", and sorting makes the result independent of directory order.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class SettingsTest : public ::testing::Test {
protected:
    // load passes the parent folder m_folder, and main_settings looks for "config" beneath it, as
    // the missing-config case further down shows.
    void SetUp() override { std::filesystem::create_directory(m_config); }

    void write_config(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : files)
            write_file(m_config / name, bytes);
    }

    void load(main_settings& settings, const std::vector<std::wstring>& arguments = {})
    {
        settings.load(m_folder.path().wstring().c_str(), arguments);
    }

    TempFolder m_folder;
    // This initialiser depends on m_folder being declared first, because members are initialised
    // in declaration order.
    std::filesystem::path m_config = m_folder / "config";
};

TEST_F(SettingsTest, LoadTakesEachKeyFromTheFirstSourceThatGivesIt)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::wstring> arguments;
        std::function<void(const main_settings&)> check;
        std::vector<std::string> files_after;
    };
    // Each case starts from a fresh config folder holding only its own files. files_after shows
    // that a load creates default.cfg when the profile is default and that file is missing, but
    // never creates a missing named profile file.
    const std::vector<Case> cases = {
        {"first start",
         {},
         {},
         [](const main_settings& s) {
             EXPECT_EQ(s.profile, L"default");
             EXPECT_EQ(s.winx, -99);
             EXPECT_EQ(s.default_index, 1);
             EXPECT_TRUE(s.mode);
             EXPECT_EQ(s.mp3_bitrate, 192u);
             EXPECT_EQ(s.m4a_quality, 200u);
         },
         {"default.cfg"}},
        {"named profile without its file",
         {{"misc.cfg", utf16_file("profile = rock\nwinx = 5\n")}},
         {},
         [](const main_settings& s) {
             // rock.cfg is absent, so its keys keep their defaults and the load does not create
             // it.
             EXPECT_EQ(s.profile, L"rock");
             EXPECT_EQ(s.mp3_bitrate, 192u);
         },
         {"misc.cfg"}},
        {"command line before misc.cfg",
         {{"misc.cfg", utf16_file("winx = 5\nwiny = 6\n")}},
         {L"--winx=100", L"bare.wav", L"--mp3-bit", L"256"},
         [](const main_settings& s) {
             // For each key the command line wins over misc.cfg, and winy still comes from the
             // file. "--mp3-bit" is accepted as a prefix with its value in the next argument, and
             // the bare "bare.wav" causes no failure.
             EXPECT_EQ(s.winx, 100);
             EXPECT_EQ(s.winy, 6);
             EXPECT_EQ(s.mp3_bitrate, 256u);
         },
         {"default.cfg", "misc.cfg"}},
        {"misc.cfg before the profile file",
         {{"misc.cfg", utf16_file("profile = rock\nmp3-bitrate = 128\n")},
          {"rock.cfg", utf16_file("mp3-bitrate = 320\nogg-quality = 7\nwinx = 40\n")}},
         {},
         [](const main_settings& s) {
             // misc.cfg's 128 wins over rock.cfg's 320, while keys that only rock.cfg gives, winx
             // among them, are taken from it.
             EXPECT_EQ(s.mp3_bitrate, 128u);
             EXPECT_EQ(s.ogg_quality, 7u);
             EXPECT_EQ(s.winx, 40);
         },
         {"misc.cfg", "rock.cfg"}},
        {"file grammar",
         {{"misc.cfg", utf16_file("# comment\n\ncolour = red\n  winx  =  7  \ndefault_dir = /m/a#b\n"
                                  "mode = false\nwiny = 9\n")}},
         {},
         [](const main_settings& s) {
             // The file grammar skips comments and blank lines, ignores the unknown key "colour"
             // (the command line refuses one), and trims spaces around key and value. A '#' cuts a
             // value short, so "/m/a#b" reads as "/m/a".
             EXPECT_EQ(s.winx, 7);
             EXPECT_EQ(s.winy, 9);
             EXPECT_EQ(s.default_dir, L"/m/a");
             EXPECT_FALSE(s.mode);
         },
         {"default.cfg", "misc.cfg"}},
        {"UTF-8 with byte-order mark and UTF-16LE without",
         {{"misc.cfg", "\xEF\xBB\xBFprofile = p\r\ndefault_dir = /m/\xC3\xA9t\xC3\xA9\r\n"},
          {"p.cfg", utf16_file("ogg-chn = 1\n").substr(2)}},
         {},
         [](const main_settings& s) {
             // misc.cfg is UTF-8 with a byte-order mark and CR LF, while substr(2) strips the mark
             // from p.cfg's UTF-16LE bytes, and both are decoded.
             EXPECT_EQ(s.default_dir, L"/m/\u00E9t\u00E9");
             EXPECT_EQ(s.ogg_chn, 1u);
         },
         {"misc.cfg", "p.cfg"}},
        // The default profile's file is read, never replaced, when misc.cfg is lost.
        {"existing default profile",
         {{"default.cfg", utf16_file("ogg-quality = 9\n")}},
         {},
         [](const main_settings& s) {
             EXPECT_EQ(s.profile, L"default");
             EXPECT_EQ(s.ogg_quality, 9u);
         },
         {"default.cfg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_config);
        std::filesystem::create_directory(m_config);
        write_config(c.files);
        main_settings settings;
        load(settings, c.arguments);
        c.check(settings);
        // Every file a case wrote is byte-for-byte unchanged, so a load never rewrites an existing
        // file.
        EXPECT_EQ(files_in(m_config), c.files_after);
        for (const auto& [name, bytes] : c.files)
            EXPECT_EQ(read_file(m_config / name), bytes) << name;
    }
    // After the loop the folder still holds the last case's files, so this repeats that the
    // existing default.cfg was not replaced.
    EXPECT_EQ(read_file(m_config / "default.cfg"), utf16_file("ogg-quality = 9\n"));
}

TEST_F(SettingsTest, FirstStartCreatesTheDefaultProfileAndSaveWritesBothFiles)
{
    main_settings settings;
    load(settings);
    // A first load writes only "mp3-vbr = 1" into the new default.cfg.
    EXPECT_EQ(read_file(m_config / "default.cfg"), utf16_file("mp3-vbr = 1\n"));

    // Numbers are plain decimals also under a locale that groups digits.
    struct grouping : std::numpunct<wchar_t> {
        // Grouping by threes with the facet's default ',' separator would make a stream write
        // 12345 as "12,345". The expected text shows that save formats numbers without grouping.
        std::string do_grouping() const override { return "\3"; }
    };
    // locale::global returns the previous global locale, which is restored after the save. The new
    // locale takes ownership of the facet.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new grouping));
    settings.winx = -5;
    settings.winy = 12345;
    settings.default_dir = L"/m/dir";
    settings.mp3_frq = 48000;
    settings.save();
    std::locale::global(old);

    // misc.cfg holds these six keys in this order, and booleans are written as "true" or "false".
    EXPECT_EQ(read_file(m_config / "misc.cfg"),
              utf16_file("default_index = 1\ndefault_dir = /m/dir\nprofile = default\nwinx = -5\nwiny = 12345\n"
                         "mode = true\n"));
    // The profile file gets every export key, including those left at their defaults.
    EXPECT_EQ(read_file(m_config / "default.cfg"),
              utf16_file("mp3-vbr = 1\nmp3-frq = 48000\nmp3-chn = 2\nmp3-bitrate = 192\nmp3-vbrquality = 4\n"
                         "ogg-quality = 5\nogg-chn = 2\nm4a-quality = 200\nm4a-chn = 2\n"));
    EXPECT_EQ(files_in(m_config), (std::vector<std::string>{"default.cfg", "misc.cfg"}));
}

TEST_F(SettingsTest, SavedTextsReadBackWholeOrNotAtAll)
{
    struct Case {
        std::wstring folder;
        std::wstring read_back;
    };
    const std::vector<Case> cases = {
        {L"/m/\U0001F3B5 songs", L"/m/\U0001F3B5 songs"},
        {L"/m/caf\u00E9", L"/m/caf\u00E9"},
        // A folder holding a line break would write lines of its own.
        {L"/m/a\nwinx = 5", L""},
        {L"/m/a\rb", L""},
    };
    // Each case saves, then reloads into a fresh object. A folder containing CR or LF reads back
    // empty, and winx staying -99 shows that no injected line was taken.
    for (const Case& c : cases) {
        main_settings first;
        load(first);
        first.default_dir = c.folder;
        first.save();
        main_settings second;
        load(second);
        EXPECT_EQ(second.default_dir, c.read_back);
        EXPECT_EQ(second.winx, -99);
    }
    main_settings settings;
    load(settings);
    settings.default_dir = L"\U0001F3B5";
    settings.save();
    // The raw file must contain that character's UTF-16LE form, four bytes because the character
    // lies above U+FFFF.
    EXPECT_NE(read_file(m_config / "misc.cfg").find("\x3C\xD8\xB5\xDF"), std::string::npos);
}

TEST_F(SettingsTest, ACommandLineFailureRefusesTheLoadAndLeavesEveryFile)
{
    const struct {
        const char* name;
        std::wstring argument;
        std::string failure;
    } cases[] = {
        {"undeclared option", L"--colour=red", "unrecognised option '--colour=red'"},
        {"ambiguous option", L"--win=3", "option '--win=3' is ambiguous and matches '--winx', and '--winy'"},
        {"missing value", L"--winx", "the required argument for option '--winx' is missing"},
        {"negative number for an unsigned key", L"--mp3-frq=-2", "the argument ('-2') for option '--mp3-frq' is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, std::string> files = {{"misc.cfg", utf16_file("winx = 1\n")},
                                                          {"default.cfg", utf16_file("ogg-quality = 9\n")}};
        write_config(files);
        main_settings settings;
        std::string failure;
        try {
            // The library's exception escapes load, and its what() is compared whole.
            load(settings, {c.argument});
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, c.failure);
        // After a refused load the save throws nothing and, as the file checks below show, changes
        // neither file.
        EXPECT_EQ(failure_of([&] { settings.save(); }), "none");
        EXPECT_EQ(files_in(m_config), (std::vector<std::string>{"default.cfg", "misc.cfg"}));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(read_file(m_config / name), bytes) << name;
    }
}

// Bytes that are no settings text: one long line without "=" or a line end.
std::string garbage()
{
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 37 + 11) % 256);
    return bytes;
}

// A settings file that fails to load goes aside as "<name>.bad" (replacing an older one) with
// one log line naming it and the reason; its fields keep their defaults, the other file's
// values count, and the next save writes a good file in its place.
TEST_F(SettingsTest, AFileThatFailsToLoadIsKeptAsideAndItsDefaultsUsed)
{
    const std::string misc_path = (m_config / "misc.cfg").string();
    const struct {
        const char* name;
        const char* file;
        std::string bytes;  // empty: a folder of that name
        std::string reason;
    } cases[] = {
        {"malformed line", "misc.cfg", utf16_file("winx = 1\nwiny\n"),
         "the options configuration file contains an invalid line 'winy'"},
        {"word for a number", "misc.cfg", utf16_file("winx = 1\nwiny = high\n"),
         "the argument ('high') for option 'winy' is invalid"},
        {"same key twice", "misc.cfg", utf16_file("winx = 1\nwinx = 2\n"),
         "option 'winx' cannot be specified more than once"},
        {"section", "misc.cfg", utf16_file("winx = 1\n[box]\nwiny = 9\n"), "the key 'box.winy' lies in a section"},
        {"too large", "misc.cfg", utf16_file("winx = 1\n" + std::string(64 * 1024, '#')),
         misc_path + " is too large."},
        {"binary garbage", "misc.cfg", garbage(), "the options configuration file contains an invalid line '"},
        {"not a regular file", "misc.cfg", "", "can not read " + misc_path + ": not a regular file."},
        {"negative number", "default.cfg", utf16_file("mp3-frq = 1\nogg-quality = -1\n"),
         "the argument ('-1') for option 'ogg-quality' is invalid"},
    };
    configure_logging((m_folder / "log.txt").wstring());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_config);
        std::filesystem::create_directory(m_config);
        // Every case starts with good files plus an older ".bad" copy, so the test sees that a
        // failing file replaces it.
        write_config({{"misc.cfg", utf16_file("winx = 5\n")},
                      {"default.cfg", utf16_file("ogg-quality = 9\n")},
                      {std::string(c.file) + ".bad", "older"}});
        const std::filesystem::path file = m_config / c.file;
        std::filesystem::remove(file);
        // An empty bytes field makes a folder under the file's name in place of a file.
        if (c.bytes.empty())
            std::filesystem::create_directory(file);
        else
            write_file(file, c.bytes);

        main_settings settings;
        // A bad file never makes load throw; it is logged and set aside.
        EXPECT_EQ(failure_of([&] { load(settings); }), "none");
        const bool misc_failed = std::string(c.file) == "misc.cfg";
        // When misc.cfg fails, winx keeps its default -99 and default.cfg's ogg-quality of 9 is
        // still read. When default.cfg fails, misc.cfg's winx of 5 counts and ogg_quality keeps
        // its default of 5.
        EXPECT_EQ(settings.winx, misc_failed ? -99 : 5);
        EXPECT_EQ(settings.ogg_quality, misc_failed ? 9u : 5u);
        EXPECT_EQ(settings.profile, L"default");
        EXPECT_FALSE(std::filesystem::exists(file));
        const std::filesystem::path aside = m_config / (std::string(c.file) + ".bad");
        if (c.bytes.empty())
            EXPECT_TRUE(std::filesystem::is_directory(aside));
        else
            EXPECT_EQ(read_file(aside), c.bytes);
        const std::vector<std::string> entries = read_log_entries(m_folder / "log.txt");
        ASSERT_FALSE(entries.empty());
        // The log's last entry must start with this sentence; for binary garbage only the start of
        // the quoted line is compared.
        EXPECT_TRUE(entries.back().starts_with("The settings file " + file.string() + " was not loaded and is kept as " +
                                               aside.string() + "; its defaults are used: " + c.reason))
            << entries.back();
        // The garbage is 4096 bytes and the too-large file over 64 KiB, so a quoted line has to be
        // cut well short of that.
        EXPECT_LT(entries.back().size(), 2000u) << "a damaged line is quoted in part";

        // The save writes good files in place of the bad one, and reloading them adds no log entry
        // and gives back the same values.
        settings.save();
        main_settings next;
        load(next);
        EXPECT_EQ(next.winx, settings.winx);
        EXPECT_EQ(next.ogg_quality, settings.ogg_quality);
        EXPECT_EQ(read_log_entries(m_folder / "log.txt"), entries) << "the saved file loads";
    }
}

TEST_F(SettingsTest, QualitiesOutsideTheirRangesAreKeptAtTheNearestBound)
{
    write_config({{"default.cfg", utf16_file("mp3-bitrate = 4294967295\nmp3-vbrquality = 10\nm4a-quality = 0\n"
                                             "mp3-frq = 4294967295\n")}});
    main_settings settings;
    load(settings, {L"--ogg-quality=99"});
    // Out-of-range values become the nearest bound: 4294967295 becomes 320, 10 becomes 9, the
    // command line's 99 becomes 10, and 0 becomes 10.
    EXPECT_EQ(settings.mp3_bitrate, 320u);
    EXPECT_EQ(settings.mp3_vbrquality, 9u);
    EXPECT_EQ(settings.ogg_quality, 10u);
    EXPECT_EQ(settings.m4a_quality, 10u);
    EXPECT_EQ(settings.mp3_frq, 4294967295u) << "a number no export uses stays as it is";
}

TEST_F(SettingsTest, NegativeNumbersForUnsignedKeysAreInvalidValues)
{
    struct Case {
        const char* name;
        std::string misc;
        std::string failure;  // the library's message; empty when the file loads
        unsigned mp3_frq;
    };
    // "-0" is refused just like "-1", so any minus sign is rejected whatever the value. A plus
    // sign is accepted, and 4294967296, one past the largest 32-bit unsigned value, is refused.
    const std::vector<Case> cases = {
        {"negative", "mp3-frq = -1\n", "the argument ('-1') for option 'mp3-frq' is invalid", 44100},
        {"minus zero", "mp3-frq = -0\n", "the argument ('-0') for option 'mp3-frq' is invalid", 44100},
        {"not a number", "mp3-frq = low\n", "the argument ('low') for option 'mp3-frq' is invalid", 44100},
        {"beyond the largest", "mp3-frq = 4294967296\n", "the argument ('4294967296') for option 'mp3-frq' is invalid",
         44100},
        {"largest", "mp3-frq = 4294967295\n", "", 4294967295u},
        {"plus sign", "mp3-frq = +48000\n", "", 48000},
        {"negative window position", "winx = -5\nmp3-frq = 0\n", "", 0},
    };
    configure_logging((m_folder / "log.txt").wstring());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_config);
        std::filesystem::create_directory(m_config);
        write_config({{"misc.cfg", utf16_file(c.misc)}});
        main_settings settings;
        load(settings);
        // A refused misc.cfg leaves mp3_frq at its default of 44100.
        EXPECT_EQ(settings.mp3_frq, c.mp3_frq);
        EXPECT_EQ(std::filesystem::exists(m_config / "misc.cfg.bad"), !c.failure.empty());
        if (!c.failure.empty()) {
            // The log accumulates across cases, so only its last entry belongs to this case.
            EXPECT_TRUE(read_log_entries(m_folder / "log.txt").back().ends_with(": " + c.failure));
        }
    }
}

// A settings file that is a FIFO or a device is kept aside like one that cannot be read, at
// once: the load neither waits for a writer nor reads without end.
TEST_F(SettingsTest, SettingsFilesThatAreNotRegularAreKeptAsideWithoutWaiting)
{
    struct Case {
        const char* name;
        std::string misc;                // written as misc.cfg unless it is the special file
        std::string special;             // the file that is a FIFO or a link
        std::filesystem::path link_to;   // empty: a FIFO
        int winx;
        std::wstring profile;
    };
    // This regular file lies outside the config folder and is the target of the last case's link,
    // which is followed and read, giving winx 5.
    const std::filesystem::path regular = m_folder / "elsewhere.cfg";
    write_file(regular, utf16_file("winx = 5\n"));
    const std::vector<Case> cases = {
        {"misc.cfg a FIFO", "", "misc.cfg", "", -99, L"default"},
        {"default profile a FIFO", "", "default.cfg", "", -99, L"default"},
        {"named profile a FIFO", "profile = rock\n", "rock.cfg", "", -99, L"rock"},
        {"misc.cfg a link to an endless device", "", "misc.cfg", "/dev/zero", -99, L"default"},
        {"misc.cfg a link to a regular file", "", "misc.cfg", regular, 5, L"default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_config);
        std::filesystem::create_directory(m_config);
        if (!c.misc.empty())
            write_config({{"misc.cfg", utf16_file(c.misc)}});
        const std::filesystem::path special = m_config / c.special;
        // Opening a FIFO for reading blocks until a writer appears, which is why the load below
        // runs on another thread with a timeout.
        if (c.link_to.empty())
            ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink(c.link_to, special);

        main_settings settings;
        // std::launch::async forces a separate thread, so wait_for can actually time out.
        auto loading = std::async(std::launch::async, [&] { load(settings); });
        if (loading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "load waits on " << special;
            // Opening the FIFO for writing without blocking lets a reader stuck in open return, so
            // the get below can finish and does not hang the test.
            const int writer = open(special.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        EXPECT_EQ(failure_of([&] { loading.get(); }), "none");
        EXPECT_EQ(settings.winx, c.winx);
        EXPECT_EQ(settings.profile, c.profile);
        // symlink_status looks at the ".bad" entry itself without following it, since what is set
        // aside may be a link. Only the link to a regular file is kept in place.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(special.string() + ".bad")),
                  c.link_to != regular);
    }
}

TEST_F(SettingsTest, FailuresToFindOrWriteTheFilesAreReported)
{
    const std::string config = m_config.string();

    main_settings never_loaded;
    // A settings object that was never loaded saves nothing and throws nothing.
    EXPECT_EQ(failure_of([&] { never_loaded.save(); }), "none");
    EXPECT_EQ(files_in(m_config), std::vector<std::string>{});

    main_settings no_config;
    const TempFolder empty;
    // The message names the missing config folder under the path passed in.
    EXPECT_EQ(failure_of([&] { no_config.load(empty.path().wstring().c_str(), {}); }),
              "vl_error: " + (empty / "config").string() + " does not exist.");

    main_settings folder_gone;
    load(folder_gone);
    std::filesystem::remove_all(m_config);
    // The folder is gone, so the save fails as it opens misc.cfg.
    EXPECT_EQ(failure_of([&] { folder_gone.save(); }), "vl_error: can not open " + config + "/misc.cfg.");

    // misc.cfg cannot be replaced: the profile file is not written either, no temporary file stays.
    std::filesystem::create_directory(m_config);
    main_settings blocked;
    load(blocked);
    // A non-empty folder named misc.cfg cannot be replaced by a file.
    std::filesystem::create_directories(m_config / "misc.cfg" / "inside");
    blocked.ogg_quality = 3;
    EXPECT_EQ(failure_of([&] { blocked.save(); }), "vl_error: can not write " + config + "/misc.cfg.");
    EXPECT_EQ(files_in(m_config), (std::vector<std::string>{"default.cfg", "misc.cfg", "misc.cfg/inside"}));
    // default.cfg keeps its first-start contents despite the change to ogg_quality, so the profile
    // file is not written when misc.cfg fails.
    EXPECT_EQ(read_file(m_config / "default.cfg"), utf16_file("mp3-vbr = 1\n"));
}

// A folder that takes no new file, though its files could be written: the save names the
// folder, in the catalog's words, and leaves both files as they were.
TEST_F(SettingsTest, AFolderThatCannotBeWrittenIsNamedAndItsFilesStay)
{
    main_settings settings;
    load(settings);
    settings.save();
    const std::string misc = read_file(m_config / "misc.cfg");
    const std::string profile = read_file(m_config / "default.cfg");
    settings.winx = 300;
    settings.ogg_quality = 3;
    // Removing write permission from the folder stops new files being created in it, while its
    // existing files stay writable, as checked just below.
    chmod(m_config.c_str(), 0555);
    std::string failure, translated;
    {
        const WithoutFileOverride as_user;
        ASSERT_NE(faccessat(AT_FDCWD, m_config.c_str(), W_OK, AT_EACCESS), 0) << "the folder is writable";
        ASSERT_EQ(faccessat(AT_FDCWD, (m_config / "misc.cfg").c_str(), W_OK, AT_EACCESS), 0);
        failure = failure_of([&] { settings.save(); });
        // The catalog maps the message to other words, and the folder still fills {1}.
        const ScopedCatalogLocale catalog("xx_XX.UTF-8", {{"can not write in the folder {1}.", "folder {1} is read-only."}});
        translated = failure_of([&] { settings.save(); });
    }
    chmod(m_config.c_str(), 0755);
    EXPECT_EQ(failure, "vl_error: can not write in the folder " + m_config.string() + ".");
    EXPECT_EQ(translated, "vl_error: folder " + m_config.string() + " is read-only.");
    // Neither file changed despite the new winx and ogg_quality, so a save that cannot create a
    // file in the folder writes nothing.
    EXPECT_EQ(read_file(m_config / "misc.cfg"), misc);
    EXPECT_EQ(read_file(m_config / "default.cfg"), profile);
    EXPECT_EQ(files_in(m_config), (std::vector<std::string>{"default.cfg", "misc.cfg"}));
}

TEST_F(SettingsTest, OnlyPlainProfileNamesBecomeFileNames)
{
    struct Case {
        std::string name;
        std::string file;
    };
    // Names of up to 64 letters, digits, '_' and '-' are used as they are. Longer names, path
    // separators, dots, spaces and non-ASCII bytes fall back to default.
    const std::vector<Case> cases = {
        {"My_profile-2", "My_profile-2.cfg"},
        {std::string(64, 'p'), std::string(64, 'p') + ".cfg"},
        {std::string(65, 'p'), "default.cfg"},
        {"../evil", "default.cfg"},
        {"/tmp/evil", "default.cfg"},
        {"sub/evil", "default.cfg"},
        {"evil.cfg", "default.cfg"},
        {"two words", "default.cfg"},
        {"caf\xC3\xA9", "default.cfg"},
    };
    // "sub" exists so that "sub/evil" could resolve to a real path; the expected listing shows
    // nothing is written inside it.
    std::filesystem::create_directory(m_config / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_config({{"misc.cfg", "\xEF\xBB\xBFprofile = " + c.name + "\n"}});
        main_settings settings;
        load(settings);
        settings.save();
        // The profile becomes the file name without ".cfg", so a refused name turns into
        // "default".
        EXPECT_EQ(settings.profile, narrow_to_wide(c.file.substr(0, c.file.size() - 4)));
        // Nothing appears anywhere under m_folder beyond misc.cfg, the chosen profile file and
        // sub.
        std::vector<std::string> expected = {"config", "config/" + c.file, "config/misc.cfg", "config/sub"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(m_folder.path()), expected);
        // Removing the profile file makes the next case start without it, while write_config
        // overwrites misc.cfg.
        std::filesystem::remove(m_config / c.file);
    }
}

}  // namespace
