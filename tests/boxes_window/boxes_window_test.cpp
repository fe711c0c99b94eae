// The program's boxes as real windows under Xvfb and openbox: each opens centred over its
// owner with the keyboard focus on its page, answers real keys and clicks, and leaves a
// screenshot in the build folder's artefacts/.

#include "app/boxes/export_box.h"
#include "app/boxes/load_box.h"
#include "app/boxes/message_box_frame.h"

#include "platform/ui/frame.h"
#include "platform/ui/thread_timer.h"
#include "support/display/gtk_display.h"
#include "support/process.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

const bool display = add_display_environment();

// How long a box may take to be shown, painted and focused.
constexpr gint64 limit_us = 30 * G_USEC_PER_SEC;

std::filesystem::path artefacts()
{
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artefacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// The rectangle of the window with the window manager's frame around it, in screen pixels.
ui::Rect outer_rect(ui::Window& window)
{
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(window.widget()), &frame);
    return {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
}

struct Owner {
    Owner()
    {
        EXPECT_TRUE(frame.CreateFrame(L"owner", {100, 100, 822, 600}));
        EXPECT_TRUE(view.CreateChild(frame));
        frame.ShowWindow(ui::SW_SHOW);
        EXPECT_TRUE(pump_until([&] { return gtk_widget_get_mapped(frame.widget()); }));
    }
    ~Owner() { frame.DestroyWindow(); }
    ui::Frame frame;
    ui::Window view;
};

// What a box looked like once it was shown, painted and had the keyboard focus.
struct Seen {
    bool ready = false;
    ui::Rect client;
    ui::Rect outer;
    std::wstring title;
};

// Runs the box; once it is ready, keeps its screenshot under the name and runs the action
// (which gives it real input). The box's answer.
int run_shown(ui::Dialog& box, const std::string& shot, const std::function<void()>& action, Seen& seen)
{
    const gint64 limit = g_get_monotonic_time() + limit_us;
    const unsigned timer = ui::SetTimer(50, [&](unsigned self) {
        ui::Window& view = *box.children().at(0);
        const bool ready = box.widget() && gtk_widget_get_mapped(box.widget()) && !view.NeedsPaint() && view.HasFocus();
        if (!ready) {
            if (g_get_monotonic_time() > limit) {
                ui::KillTimer(self);
                box.EndDialog(-2);
            }
            return;
        }
        ui::KillTimer(self);
        seen = {true, box.GetWindowRect(), outer_rect(box), box.GetWindowText()};
        const ui::Rect& r = seen.outer;
        run_checked({"import", "-window", "root", "-crop",
                     std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left) + "+" +
                         std::to_string(r.top),
                     "+repage", (artefacts() / shot).string()});
        action();
    });
    const int result = box.DoModal();
    ui::KillTimer(timer);
    return result;
}

void expect_centred_over(const Seen& seen, ui::Window& owner)
{
    ASSERT_TRUE(seen.ready);
    // The box's client area is centred; the window manager's frame around it may shift it
    // by its own thickness.
    const ui::Rect over = owner.GetWindowRect();
    const int dx = ((seen.client.left + seen.client.right) - (over.left + over.right)) / 2;
    const int dy = ((seen.client.top + seen.client.bottom) - (over.top + over.bottom)) / 2;
    const int frame_x = seen.outer.width() - seen.client.width();
    const int frame_y = seen.outer.height() - seen.client.height();
    EXPECT_LE(std::abs(dx), frame_x + 1) << seen.client.left << "," << seen.client.top;
    EXPECT_LE(std::abs(dy), frame_y + 1) << seen.client.left << "," << seen.client.top;
}

void key(const char* name)
{
    run_checked({"xdotool", "key", name});
}

// The window type and the functions that the shown window of the title offers the window manager.
std::string window_manager_hints(const std::string& title)
{
    const std::string id = run_checked({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    return run_checked({"xprop", "-id", id.substr(0, id.find('\n')), "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"});
}

TEST(BoxesWindow, AMessageBoxOpensCentredAndEnterActsOnItsFocusedOkButton)
{
    Owner owner;
    CMessageBoxFrame box(L"File: /home/user/Music/Summer night (live).mp3 already exists. \n\nDo you want to replace it?",
                         ui::MB_OKCANCEL | ui::MB_ICONEXCLAMATION, &owner.view);
    Seen seen;
    std::string hints;
    EXPECT_EQ(run_shown(box, "message_box.png",
                        [&] {
                            hints = window_manager_hints("Veltrano Rud");
                            key("Return");
                        },
                        seen),
              ui::IDOK);
    // A dialog of a fixed size: it offers moving (0x4) and closing (0x20) only.
    EXPECT_NE(hints.find("= _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << hints;
    EXPECT_NE(hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24,"), std::string::npos) << hints;
    expect_centred_over(seen, owner.frame);
    EXPECT_EQ(seen.client.width(), 450);
    EXPECT_EQ(seen.client.height(), 230);
    EXPECT_EQ(seen.title, L"Veltrano Rud");
    EXPECT_TRUE(owner.frame.IsWindowEnabled());
}

TEST(BoxesWindow, AMessageBoxWithALongPathWithoutBlanksOpensCentredOverItsOwner)
{
    Owner owner;
    std::wstring path = L"/home/user/Music";
    while (path.size() < 150)
        path += L"/Some_Very_Long_Folder_Name_Without_Any_Blank";
    path.resize(150);
    CMessageBoxFrame box(L"can not open file " + path, ui::MB_OK | ui::MB_ICONEXCLAMATION, &owner.view);
    Seen seen;
    EXPECT_EQ(run_shown(box, "message_box_long_path.png", [] { key("Return"); }, seen), ui::IDOK);
    expect_centred_over(seen, owner.frame);
    EXPECT_EQ(seen.client.width(), 450);
    EXPECT_EQ(seen.client.height(), 230);
}

TEST(BoxesWindow, EscapeCancelsAnInformationBox)
{
    Owner owner;
    CMessageBoxFrame box(L"The ringtone was saved to /home/user/Music/Summer night.m4r.", ui::MB_OK | ui::MB_ICONINFORMATION,
                         &owner.view);
    Seen seen;
    EXPECT_EQ(run_shown(box, "message_box_information.png", [] { key("Escape"); }, seen), ui::IDCANCEL);
    expect_centred_over(seen, owner.frame);
}

TEST(BoxesWindow, TheExportBoxShowsItsProgressAndEnterLeavesItRunning)
{
    Owner owner;
    std::uint64_t now = 1000;
    CExportBoxFrame box(&owner.view, L"/home/user/Music/Ringtones/Summer night (live) - chorus.m4r", [&] { return now; });
    box.SetProgress(0);  // before the box runs: nothing to show yet
    const unsigned progress = ui::SetTimer(1, [&](unsigned self) {
        ui::KillTimer(self);
        box.SetProgress(0);
        now += 2000;
        box.SetProgress(0.4);
    });
    Seen seen;
    // Return first, then Escape: had Return ended the box, it would answer IDOK.
    EXPECT_EQ(run_shown(box, "export_box.png",
                        [] {
                            key("Return");
                            key("Escape");
                        },
                        seen),
              ui::IDCANCEL);
    ui::KillTimer(progress);
    expect_centred_over(seen, owner.frame);
    EXPECT_EQ(seen.title, L"40 %");
    EXPECT_EQ(seen.client.width(), 420);
    EXPECT_EQ(seen.client.height(), 220);
}

TEST(BoxesWindow, AClickOnSkipEndsTheLoadBox)
{
    Owner owner;
    CLoadBoxFrame box(&owner.view, L"/home/user/Videos/Holiday 2023 (full).mkv");
    Seen seen;
    EXPECT_EQ(run_shown(box, "load_box.png",
                        [&] {
                            const auto skip = dynamic_cast<layout_view&>(*box.children().at(0))
                                                  .page()
                                                  .root()
                                                  .find_first("id", L"cancel-button")
                                                  .location(html::box::border, html::relative_to::view);
                            ASSERT_TRUE(skip);
                            const ui::Point at = box.ClientToScreen({skip->left + skip->width / 2, skip->top + skip->height / 2});
                            run_checked({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
                        },
                        seen),
              ui::IDCANCEL);
    expect_centred_over(seen, owner.frame);
}

}  // namespace
