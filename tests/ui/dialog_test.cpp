/*
 * Runs Box dialogs modally and checks what DoModal returns, that the top-level frame is disabled
 * only while a box runs, and how boxes nest. DoModal blocks, so each test acts from inside the
 * box's loop through thread timers, and every callback ends the box or kills itself. All owners
 * come from the fixture's frame and the view that fills it.
 */
#include "recording_windows.h"

#include "platform/ui/app.h"
#include "platform/ui/input.h"
#include "platform/ui/thread_timer.h"
#include "platform/ui/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// A box as the program builds one: its WM_CREATE handler sizes and titles it and puts a view
// over its client area; an optional action runs once the view exists.
class Box : public Recording<Dialog> {
public:
    // on_created runs inside the creation message, after the view exists, so it can end the box or
    // post to it before the loop starts; owner may be null.
    Box(MessageLog& log, Window* owner, std::function<void(Box&)> on_created = {})
        : Recording<Dialog>("box", log, owner), view("box-view", log), m_on_created(std::move(on_created))
    {
        // Only creation is answered; every other message returns nullopt and reaches the dialog's
        // default procedure, which turns Escape, close and commands into results.
        handler = [this](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_CREATE)
                return std::nullopt;
            // Only the size matters here: the timer test finds the box centred over its owner
            // afterwards.
            SetWindowPos({0, 0, 420, 220});
            SetWindowText(L"0 %");
            // Returning -1 fails the box's creation, which DoModal reports as -1.
            if (!view.CreateChild(*this))
                return -1;
            if (m_on_created)
                m_on_created(*this);
            return 0;
        };
    }

    RecordingWindow view;

private:
    std::function<void(Box&)> m_on_created;
};

class DialogTest : public ::testing::Test {
protected:
    // Boxes are owned by main_view, so the frame, as the top-level window, is the one whose
    // enabled state the tests watch.
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 822, 600}));
        ASSERT_TRUE(main_view.CreateChild(frame));
    }

    MessageLog log;
    RecordingFrame frame{"frame", log};
    RecordingWindow main_view{"view", log};
};

TEST_F(DialogTest, EndDialogBeforeTheLoopRunsEndsItAtOnce)
{
    // Ended during its own creation, the box returns IDOK and is already destroyed when DoModal
    // returns.
    Box during_creation(log, &main_view, [](Box& box) { box.EndDialog(IDOK); });
    EXPECT_EQ(during_creation.DoModal(), IDOK);
    EXPECT_FALSE(during_creation.IsWindow());

    // EndDialog on a box not yet created still decides what DoModal returns, and the owner is left
    // enabled.
    Box before(log, &main_view);
    before.EndDialog(42);
    EXPECT_EQ(before.DoModal(), 42);
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(DialogTest, ATimerDrivesTheBoxInsideItsLoopWhileTheOwnerIsDisabled)
{
    int ticks = 0;
    bool owner_enabled_inside = true;
    Rect box_rect;
    std::wstring title;
    Box box(log, &main_view);
    // Interval 1 lets the callback run on each pass of the box's loop, so it sees the state while
    // the box runs; the fifth tick ends it.
    const unsigned timer = SetTimer(1, [&](unsigned) {
        owner_enabled_inside = frame.IsWindowEnabled();
        box_rect = box.GetWindowRect();
        title = box.GetWindowText();
        if (++ticks == 5)
            box.EndDialog(IDOK);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    KillTimer(timer);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(owner_enabled_inside);
    // The owner spans the frame, 722 x 500 at (100, 100), so the 420 x 220 box lands at x = 100 +
    // (722 - 420) / 2 = 251 and y = 100 + (500 - 220) / 2 = 240.
    EXPECT_TRUE(frame.IsWindowEnabled());
    // Centred over the owner's window.
    EXPECT_EQ(box_rect, (Rect{251, 240, 671, 460}));
    EXPECT_EQ(title, L"0 %");
    // The view's client area matches the box's whole 420 x 220 window rect.
    EXPECT_EQ(box.view.GetClientRect(), (Rect{0, 0, 420, 220}));
}

TEST_F(DialogTest, BoxesNestAndEachEndsItsOwnLoop)
{
    std::vector<std::string> steps;
    Box outer(log, &main_view, [&](Box& box) {
        // A message box inside a progress box, both ended from timers.
        box.PostMessage(WM_USER + 1);
    });
    // create is a copy of Box's own handler, so WM_CREATE still builds the view and posts WM_USER
    // + 1, which this wrapper then handles inside outer's loop.
    outer.handler = [&, create = outer.handler](unsigned message, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (message != WM_USER + 1)
            return create(message, w, l);
        // Owned by outer.view, so outer is the box disabled while the inner one runs.
        Box inner(log, &outer.view);
        const unsigned end_inner = SetTimer(1, [&](unsigned self) {
            steps.push_back(outer.IsWindowEnabled() ? "outer enabled" : "outer disabled");
            KillTimer(self);
            inner.EndDialog(IDCANCEL);
        });
        // This DoModal blocks inside outer's handler until the timer ends it with IDCANCEL,
        // printed as 2.
        steps.push_back("inner " + std::to_string(inner.DoModal()));
        KillTimer(end_inner);
        steps.push_back(outer.IsWindowEnabled() ? "outer enabled" : "outer disabled");
        outer.EndDialog(IDOK);
        return 0;
    };
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer disabled", "inner 2", "outer enabled"}));
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(DialogTest, EscapeCloseAndCommandsGiveTheirResults)
{
    struct Case {
        std::string name;
        std::function<void(Box&)> act;
        int expected;
    };
    // Only the OK command gives IDOK; Escape in the view, the close button and destroying the box
    // all give IDCANCEL.
    const std::vector<Case> cases = {
        {"escape in the view", [](Box& box) { DeliverKey(box.view, VK_ESCAPE, 0x1B, true); }, IDCANCEL},
        {"close button", [](Box& box) { box.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }, IDCANCEL},
        {"ok command", [](Box& box) { box.SendMessage(WM_COMMAND, IDOK); }, IDOK},
        {"destroyed", [](Box& box) { box.DestroyWindow(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        Box box(log, &main_view);
        // c is taken by reference, which holds because the timer fires within this round's
        // DoModal.
        const unsigned timer = SetTimer(1, [&](unsigned self) {
            KillTimer(self);
            c.act(box);
        });
        EXPECT_EQ(box.DoModal(), c.expected) << c.name;
        KillTimer(timer);
    }
}

TEST_F(DialogTest, ABoxWithoutOwnerIsOwnedByTheMainWindow)
{
    App app;
    app.SetMainWindow(&frame);
    bool owner_enabled_inside = true;
    // With no owner, the box falls back on the window the App registered as main.
    Box box(log, nullptr);
    const unsigned timer = SetTimer(1, [&](unsigned self) {
        KillTimer(self);
        owner_enabled_inside = frame.IsWindowEnabled();
        box.EndDialog(IDOK);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    KillTimer(timer);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(DialogTest, ABoxWithoutOwnerOpenedInsideARunningBoxIsOwnedByIt)
{
    App app;
    app.SetMainWindow(&frame);
    std::vector<std::string> steps;
    const auto enabled = [&](const char* name, Window& window) {
        steps.push_back(std::string(name) + (window.IsWindowEnabled() ? " enabled" : " disabled"));
    };
    Box outer(log, &main_view);
    // From inside outer's loop, an ownerless box takes outer as its owner: outer is disabled while
    // it runs and enabled after, and the frame stays disabled because outer is still running.
    const unsigned timer = SetTimer(1, [&](unsigned self) {
        KillTimer(self);
        // As a message box opened from a controller tick while the export box runs.
        Box message(log, nullptr);
        const unsigned end_message = SetTimer(1, [&](unsigned self_timer) {
            KillTimer(self_timer);
            enabled("outer", outer);
            enabled("frame", frame);
            message.EndDialog(IDOK);
        });
        steps.push_back("message " + std::to_string(message.DoModal()));
        KillTimer(end_message);
        enabled("outer", outer);
        enabled("frame", frame);
        outer.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    KillTimer(timer);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"outer disabled", "frame disabled", "message 1", "outer enabled", "frame disabled"}));
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(DialogTest, TheViewOfABoxHasTheKeyboardFocusWhileTheBoxRuns)
{
    bool focused = false;
    Box box(log, &main_view);
    const unsigned timer = SetTimer(1, [&](unsigned self) {
        KillTimer(self);
        focused = box.view.HasFocus();
        box.EndDialog(IDOK);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    KillTimer(timer);
    EXPECT_TRUE(focused);
}

TEST_F(DialogTest, EscapeGoesToAViewThatWantsItInsteadOfCancellingTheBox)
{
    bool wants_escape = true;
    std::vector<WPARAM> keys;
    Box box(log, &main_view);
    // The view claims Escape through WM_GETDLGCODE only while wants_escape holds; the claimed key
    // reaches it as a key-down, and the unclaimed one cancels the box instead.
    box.view.handler = [&](unsigned message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_GETDLGCODE)
            return wparam == VK_ESCAPE && wants_escape ? DLGC_WANTMESSAGE : 0;
        if (message == WM_KEYDOWN)
            keys.push_back(wparam);
        return std::nullopt;
    };
    const unsigned timer = SetTimer(1, [&](unsigned self) {
        KillTimer(self);
        DeliverKey(box.view, VK_ESCAPE, 0x1B, true);
        wants_escape = false;
        DeliverKey(box.view, VK_ESCAPE, 0x1B, true);
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    KillTimer(timer);
    EXPECT_EQ(keys, std::vector<WPARAM>{VK_ESCAPE}) << "the first Escape reached the view, the second cancelled the box";
}

TEST_F(DialogTest, ABoxWhoseViewCannotBeCreatedAnswersMinusOne)
{
    Box box(log, &main_view);
    box.view.handler = [](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    // Even a box that failed creation re-enables its owner and leaves no window.
    EXPECT_EQ(box.DoModal(), -1);
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_FALSE(box.IsWindow());
}

}  // namespace
