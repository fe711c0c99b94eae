/*
 * Tests the mail that offers the log and dump, and the running of the mail program. The fixture
 * puts a folder first on PATH where a test may install an xdg-email script that writes its
 * arguments, one per line, to a file named arguments and exits with a chosen code. send starts the
 * mail as the dialog does and waits in the main loop until the callback gives the message to show,
 * if any. Attachments, argument order, the recipient and the mapping of exit codes to messages are
 * checked against these records.
 */
#include "wreckling/report_mail.h"

#include "support/main_loop.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string address = "support@test.invalid";

class ReportMailTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_data);
        fs::create_directories(m_bin);
        write_file(m_dump, "dump");
        // PATH is saved for TearDown; the test folder goes first so its xdg-email is found before
        // any installed one.
        m_old_path = std::getenv("PATH");
        setenv("PATH", (m_bin.string() + ":" + m_old_path).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_old_path.c_str(), 1); }

    // A stand-in for xdg-email that records its arguments and exits with the given code.
    void install_fake_mail_program(int exit_code)
    {
        const fs::path program = m_bin / "xdg-email";
        write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nexit " +
                                std::to_string(exit_code) + "\n");
        fs::permissions(program, fs::perms::owner_all);
    }

    // Runs the mail as the dialog does and returns what it would show.
    static std::optional<std::wstring> send(const shell::MailMessage& mail)
    {
        bool finished = false;
        std::optional<std::wstring> message;
        start_report_mail(mail, [&](std::optional<std::wstring> shown) {
            message = std::move(shown);
            finished = true;
        });
        // Fails the test if the callback never ran within run_until's wait.
        EXPECT_TRUE(run_until([&] { return finished; })) << "the mail was not sent";
        return message;
    }

    TempFolder m_temp;
    const fs::path m_data = m_temp / "data home #1" / "Rud";
    const fs::path m_bin = m_temp / "bin";
    const fs::path m_dump = m_data / "crash 1#.dmp";
    const fs::path m_log = m_data / "log.txt";
    std::string m_old_path;
};

TEST_F(ReportMailTest, AttachesTheLogAndTheDumpEachOnlyWhenItIsARegularFile)
{
    // Builds the expected mail with the fixed subject, an empty body and the attachments in order.
    const auto mail_with = [](std::vector<std::wstring> attachments) {
        return shell::MailMessage{L"support@test.invalid", L"Veltrano Crash Reporter", L"", std::move(attachments)};
    };
    // The log is missing, then a folder, then a link to the dump; in each case only the dump is
    // attached.
    EXPECT_EQ(report_mail(m_log.wstring(), m_dump.wstring(), address), mail_with({m_dump.wstring()})) << "missing";
    fs::create_directory(m_log);
    EXPECT_EQ(report_mail(m_log.wstring(), m_dump.wstring(), address), mail_with({m_dump.wstring()})) << "folder";
    fs::remove(m_log);
    fs::create_symlink(m_dump, m_log);
    EXPECT_EQ(report_mail(m_log.wstring(), m_dump.wstring(), address), mail_with({m_dump.wstring()})) << "link";
    fs::remove(m_log);
    write_file(m_log, "log");
    // A regular log is attached before the dump.
    EXPECT_EQ(report_mail(m_log.wstring(), m_dump.wstring(), address), mail_with({m_log.wstring(), m_dump.wstring()}))
        << "file";
    // A dump that could not be written: the log goes alone.
    fs::remove(m_dump);
    EXPECT_EQ(report_mail(m_log.wstring(), m_dump.wstring(), address), mail_with({m_log.wstring()})) << "no dump";
}

TEST_F(ReportMailTest, TheMailProgramGetsTheExactArgumentsAndItsExitCodeMapsToAMessage)
{
    write_file(m_log, "log");
    const shell::MailMessage mail = report_mail(m_log.wstring(), m_dump.wstring(), address);
    // xdg-email gets --utf8, the subject, each attachment after --attach, and the recipient last.
    const std::string expected_record = "--utf8\n--subject\nVeltrano Crash Reporter\n--attach\n" + m_log.string() +
                                        "\n--attach\n" + m_dump.string() + "\n" + address + "\n";

    const struct {
        int exit_code;
        std::optional<std::wstring> message;
    } cases[] = {
        {0, std::nullopt},
        {2, L"Unable to send the message"},
        {3, L"Unable to load xdg-email"},
        {4, L"Unable to send the message"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.exit_code);
        // Removing the record makes sure the comparison below reads what this run wrote.
        fs::remove(m_bin / "arguments");
        install_fake_mail_program(item.exit_code);
        EXPECT_EQ(send(mail), item.message);
        EXPECT_EQ(read_file(m_bin / "arguments"), expected_record);
    }
}

TEST_F(ReportMailTest, WithoutASupportAddressTheComposerOpensWithNoRecipient)
{
    install_fake_mail_program(0);
    EXPECT_EQ(send(report_mail(m_log.wstring(), m_dump.wstring(), "")), std::nullopt);
    // With an empty address no recipient argument is passed; this test never writes the log, so
    // only the dump is attached.
    EXPECT_EQ(read_file(m_bin / "arguments"), "--utf8\n--subject\nVeltrano Crash Reporter\n--attach\n" + m_dump.string() + "\n");
}

TEST_F(ReportMailTest, AMissingMailProgramCannotBeLoaded)
{
    // PATH holds only the test folder and no xdg-email was installed there, so starting the
    // program fails and gives the same message as exit code 3.
    setenv("PATH", m_bin.c_str(), 1);
    EXPECT_EQ(send(report_mail(m_log.wstring(), m_dump.wstring(), address)),
              std::optional<std::wstring>(L"Unable to load xdg-email"));
}

}  // namespace
