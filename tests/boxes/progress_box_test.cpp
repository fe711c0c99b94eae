// The export and load boxes on the headless backend with their real pages and a fake clock.

#include "app/boxes/export_box.h"
#include "app/boxes/load_box.h"
#include "app/boxes/message_box_frame.h"

#include "box_driver.h"

#include "base/log.h"
#include "platform/shell/launch.h"
#include "platform/shell/recording_desktop.h"
#include "platform/ui/thread_timer.h"
#include "platform/ui/virtual_keys.h"
#include "support/log_entries.h"
#include "support/served_resources.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ui::IDCANCEL;
using ui::IDOK;

TEST(RemainingTime, ShowsHoursMinutesAndSecondsAsTheTruncatingDivisionGivesThem)
{
    // Hours wrap at 100 and each part truncates towards zero: 100 h shows as 00, the largest int,
    // 2147483647 ms, is 596 h 31 min 23 s and shows as 96:31:23, and -2500 ms shows its seconds as
    // -2.
    const std::vector<std::pair<int, std::wstring>> cases = {
        {0, L"00:00:00"},          {38000, L"00:00:38"},       {3723999, L"01:02:03"},
        {100 * 3600000, L"00:00:00"}, {-2500, L"00:00:-2"},   {std::numeric_limits<int>::max(), L"96:31:23"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(remaining_time_text(ms), text) << ms;
}

// One progress report at a clock time, and what the box shows afterwards.
struct Report {
    // The fake clock's time in milliseconds, set before the report is made.
    std::uint64_t at;
    double progress;
    std::wstring bar;        // the progress bar's value
    std::wstring remaining;
    std::wstring title;
};

// Runs an export box on a fake clock, sets the clock before each report and records what the page
// and title show right after it.
std::vector<Report> shown_after(const std::vector<std::pair<std::uint64_t, double>>& reports)
{
    OwnerWindows owner;
    std::uint64_t now = 0;
    // The clock is read through a reference to now, so each SetProgress sees the time set just
    // before it.
    CExportBoxFrame box(&owner.view, L"/music/out.m4r", [&] { return now; });
    std::vector<Report> shown;
    run_box(box, [&] {
        for (const auto& [at, progress] : reports) {
            now = at;
            box.SetProgress(progress);
            shown.push_back({at, progress, element_of(box, L"full-progress").get_value().to_text(),
                             element_of(box, L"remaining").inner_text(), box.GetWindowText()});
        }
        box.EndDialog(IDOK);
    });
    return shown;
}

TEST(ProgressBox, EstimatesTheRemainingTimeFromTheRateSinceTheFirstReport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, double>> reports;
        Report last;
    };
    // From the first report at 5000 ms with 0 to 0.05 at 7000 ms, the remaining 0.95 at 0.05 per
    // 2000 ms is 38 s. Within 1.5 s of the last estimate it only counts down, so 38 s becomes 37 s
    // at 8000 ms. At 8501 ms it is renewed as 0.9 / 0.1 x 3501 ms, which is 31 s. At 6600 ms,
    // exactly 1500 ms on, it is kept, so an 11 ms estimate falls to -1 s. A tiny gain is held at
    // the largest int; the title truncates the percent.
    const std::vector<Case> cases = {
        {"first report sets the bar only", {{5000, 0.2}}, {0, 0, L"20", L"00:00:00", L"20 %"}},
        {"estimate 40 s", {{5000, 0}, {7000, 0.05}}, {0, 0, L"5", L"00:00:38", L"5 %"}},
        {"kept within 1.5 s", {{5000, 0}, {7000, 0.05}, {8000, 0.10}}, {0, 0, L"10", L"00:00:37", L"10 %"}},
        {"renewed after 1.5 s", {{5000, 0}, {7000, 0.05}, {8501, 0.10}}, {0, 0, L"10", L"00:00:31", L"10 %"}},
        {"no gain changes the bar only", {{5000, 0.3}, {7000, 0.3}, {9000, 0.2}}, {0, 0, L"20", L"00:00:00", L"20 %"}},
        {"slower than estimated", {{5000, 0}, {5100, 0.9}, {6600, 0.95}}, {0, 0, L"95", L"00:00:-1", L"95 %"}},
        {"whole percent in the title", {{5000, 0}, {6000, 0.999}}, {0, 0, L"99.9", L"00:00:00", L"99 %"}},
        {"not a number counts as 0", {{5000, nan}}, {0, 0, L"0", L"00:00:00", L"0 %"}},
        {"infinity counts as 1", {{5000, 0}, {6000, infinity}}, {0, 0, L"100", L"00:00:00", L"100 %"}},
        {"below 0 counts as 0", {{5000, -3}}, {0, 0, L"0", L"00:00:00", L"0 %"}},
        {"a tiny gain overflows nothing", {{5000, 0}, {6000, 1e-300}}, {0, 0, L"0", L"96:31:23", L"0 %"}},
        {"a clock set back renews the estimate", {{5000, 0}, {7000, 0.05}, {4000, 0.1}}, {0, 0, L"10", L"-96:-31:-23", L"10 %"}},
    };
    for (const Case& c : cases) {
        const std::vector<Report> shown = shown_after(c.reports);
        // Stops the case before back() could read an empty list.
        ASSERT_EQ(shown.size(), c.reports.size()) << c.name;
        EXPECT_EQ(shown.back().bar, c.last.bar) << c.name;
        EXPECT_EQ(shown.back().remaining, c.last.remaining) << c.name;
        EXPECT_EQ(shown.back().title, c.last.title) << c.name;
    }
}

TEST(ProgressBox, ShowsThePathAndTheFirstTitleOfEachBox)
{
    OwnerWindows owner;
    struct Seen {
        std::wstring title, path, button, remaining;
        ui::Rect size;
        ui::Point smallest, largest;
    };
    const auto seen = [&](ui::Dialog& box) {
        Seen s;
        run_box(box, [&] {
            s = {box.GetWindowText(), element_of(box, L"output_file").inner_text(), element_of(box, L"cancel-button").inner_text(),
                 element_of(box, L"remaining").inner_text(), view_of(box).GetClientRect(),
                 dynamic_cast<ui::TopLevel&>(box).MinTrackSize(), dynamic_cast<ui::TopLevel&>(box).MaxTrackSize()};
            box.EndDialog(IDOK);
        });
        return s;
    };
    CExportBoxFrame export_box(&owner.view, L"/music/<b>x</b> & y.m4r");
    const Seen exported = seen(export_box);
    EXPECT_EQ(exported.title, L"0 %");
    // Markup in the path is shown as text, not parsed.
    EXPECT_EQ(exported.path, L"/music/<b>x</b> & y.m4r");
    EXPECT_EQ(exported.button, L"Cancel");
    EXPECT_EQ(exported.remaining, L"00:00:00");
    EXPECT_EQ(exported.size, (ui::Rect{0, 0, 420, 220}));
    EXPECT_EQ(exported.smallest, (ui::Point{420, 220})) << "a box keeps its size";
    EXPECT_EQ(exported.largest, (ui::Point{420, 220}));

    CLoadBoxFrame load_box(&owner.view, L"");
    const Seen loaded = seen(load_box);
    EXPECT_EQ(loaded.title, L"0 %");
    EXPECT_EQ(loaded.path, L"");
    EXPECT_EQ(loaded.button, L"Skip");
    EXPECT_EQ(loaded.size, (ui::Rect{0, 0, 420, 220}));
}

TEST(ProgressBox, TheButtonEscapeAndTheCloseButtonCancelAndEnterDoesNot)
{
    OwnerWindows owner;
    struct Case {
        const char* name;
        std::function<void(ui::Dialog&)> act;
        int expected;
    };
    const std::vector<Case> cases = {
        {"Cancel", [](ui::Dialog& box) { click(box, "#cancel-button"); }, IDCANCEL},
        {"Escape", [](ui::Dialog& box) { press(box, ui::VK_ESCAPE); }, IDCANCEL},
        {"close button", [](ui::Dialog& box) { box.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE); }, IDCANCEL},
        {"Enter, then the task's end",
         [](ui::Dialog& box) {
             press(box, ui::VK_RETURN);
             press(box, ui::VK_SPACE);
             EXPECT_TRUE(box.IsWindow());
             box.EndDialog(IDOK);
         },
         IDOK},
    };
    // Every action is tried on a fresh box of both kinds.
    for (const Case& c : cases) {
        CExportBoxFrame export_box(&owner.view, L"/music/out.mp3");
        EXPECT_EQ(run_box(export_box, [&] { c.act(export_box); }), c.expected) << "export box: " << c.name;
        CLoadBoxFrame load_box(&owner.view, L"/music/in.mp3");
        EXPECT_EQ(run_box(load_box, [&] { c.act(load_box); }), c.expected) << "load box: " << c.name;
    }
}

TEST(ProgressBox, TheTaskEndsTheBoxFromATimerInsideItsLoop)
{
    OwnerWindows owner;
    CExportBoxFrame box(&owner.view, L"/music/out.mp3");
    int ticks = 0;
    bool owner_enabled_inside = true;
    // A repeating timer: progress rises by 0.1 each tick and the box ends on the tenth.
    const unsigned timer = ui::SetTimer(1, [&](unsigned) {
        owner_enabled_inside = owner.frame.IsWindowEnabled();
        box.SetProgress(++ticks / 10.0);
        if (ticks == 10)
            box.EndDialog(IDOK);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    ui::KillTimer(timer);
    EXPECT_EQ(ticks, 10);
    // The owner is disabled while the box runs and enabled again once it has ended.
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(owner.frame.IsWindowEnabled());
}

TEST(ProgressBox, AClickOnTheOutputPathShowsTheFileWhileTheBoxStaysOpen)
{
    shell::ScopedRecordingDesktop desktop;
    OwnerWindows owner;
    // The one expected request: the output path as a file URI.
    const std::vector<std::vector<std::string>> shown{{shell::file_uri(L"/music/out.m4r")}};

    CExportBoxFrame export_box(&owner.view, L"/music/out.m4r");
    bool open_after_click = false;
    run_box(export_box, [&] {
        click(export_box, "#output_file");
        open_after_click = export_box.IsWindow();
        export_box.EndDialog(IDOK);
    });
    EXPECT_TRUE(open_after_click);
    EXPECT_EQ(desktop.shown, shown);

    // As the program does on success, just before it ends the box.
    export_box.view().ShowOutputFile();
    // ShowOutputFile adds a second request; for a box with an empty path it adds none.
    EXPECT_EQ(desktop.shown.size(), 2u);
    CExportBoxFrame without_path(&owner.view, L"");
    without_path.view().ShowOutputFile();
    EXPECT_EQ(desktop.shown.size(), 2u);

    CLoadBoxFrame load_box(&owner.view, L"/music/in.mp3");
    run_box(load_box, [&] {
        click(load_box, "#output_file");
        load_box.EndDialog(IDOK);
    });
    EXPECT_EQ(desktop.shown.size(), 2u) << "the load box's path is no link";
}

TEST(ProgressBox, APageThatCannotBeLoadedOrLacksThePathCannotBeCreated)
{
    TempFolder folder;
    configure_logging((folder / "log.txt").wstring());
    OwnerWindows owner;
    {
        // With no pages served, both kinds of box fail to be created and DoModal answers -1.
        ServedResources no_pages;
        CExportBoxFrame export_box(&owner.view, L"/music/out.mp3");
        EXPECT_EQ(run_box(export_box, [&] { export_box.EndDialog(IDOK); }), -1);
        CLoadBoxFrame load_box(&owner.view, L"/music/in.mp3");
        EXPECT_EQ(run_box(load_box, [&] { load_box.EndDialog(IDOK); }), -1);
    }
    {
        // This page has the progress bar but no output_file, so the box still cannot be created.
        ServedResources pages({{{L"ExportBox", L"HTML"}, "<body><progress id=full-progress></progress></body>"}});
        CExportBoxFrame export_box(&owner.view, L"/music/out.mp3");
        EXPECT_EQ(run_box(export_box, [&] { export_box.EndDialog(IDOK); }), -1);
    }
    EXPECT_TRUE(owner.frame.IsWindowEnabled());
    // Only the pages that could not be loaded are logged, one entry per box; the page without the
    // path logs nothing.
    EXPECT_EQ(read_log_entries(folder / "log.txt"),
              (std::vector<std::string>{"CExportBoxView::OnCreate->LoadHtmlResource(L\"ExportBox\")",
                                        "CLoadBoxView::OnCreate->LoadHtmlResource(L\"LoadBox\")"}));
}

TEST(ProgressBox, MissingDisplaysAreLoggedAndTheBoxGoesOn)
{
    TempFolder folder;
    configure_logging((folder / "log.txt").wstring());
    OwnerWindows owner;
    // The page lacks both the bar and the remaining time, yet the box runs and ends normally.
    ServedResources pages({{{L"LoadBox", L"HTML"}, "<body><div id=output_file></div></body>"}});
    std::uint64_t now = 1000;
    CLoadBoxFrame box(&owner.view, L"/music/in.mp3", [&] { return now; });
    EXPECT_EQ(run_box(box, [&] {
                  box.SetProgress(0);
                  now = 3000;
                  box.SetProgress(0.5);
                  box.EndDialog(IDOK);
              }),
              IDOK);
    // The first report touches only the bar, so it logs one missing element; the second logs both
    // the bar and the remaining time.
    EXPECT_EQ(read_log_entries(folder / "log.txt"),
              (std::vector<std::string>{"LoadBox.htm :: dom ( id:full-progress ) = nullptr",
                                        "LoadBox.htm :: dom ( id:full-progress ) = nullptr",
                                        "LoadBox.htm :: dom ( id:remaining ) = nullptr"}));
}

TEST(ProgressBox, AMessageBoxOpenedInsideARunningExportBoxDisablesIt)
{
    OwnerWindows owner;
    CExportBoxFrame export_box(&owner.view, L"/music/out.mp3");
    std::vector<std::string> steps;
    const auto enabled = [&](const char* name, ui::Window& window) {
        steps.push_back(std::string(name) + (window.IsWindowEnabled() ? " enabled" : " disabled"));
    };
    run_box(export_box, [&] {
        // As the controller's tick reports a failure while the export runs.
        CMessageBoxFrame message(L"The output cannot be written.", ui::MB_OK, nullptr);
        steps.push_back("message " + std::to_string(run_box(message, [&] {
                            enabled("export box", export_box);
                            enabled("main window", owner.frame);
                            press(message, ui::VK_RETURN);
                        })));
        enabled("export box", export_box);
        enabled("main window", owner.frame);
        export_box.EndDialog(IDCANCEL);
    });
    enabled("main window", owner.frame);
    // After the message ends, the export box is enabled again, while the main window stays
    // disabled until the export box itself has ended.
    EXPECT_EQ(steps, (std::vector<std::string>{"export box disabled", "main window disabled", "message 1", "export box enabled",
                                               "main window disabled", "main window enabled"}));
}

}  // namespace
