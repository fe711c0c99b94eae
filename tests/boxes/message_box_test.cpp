// The program's message box on the headless backend with its real page.

#include "app/boxes/message_box_frame.h"

#include "box_driver.h"

#include "base/log.h"
#include "platform/shell/recording_desktop.h"
#include "platform/ui/input.h"
#include "platform/ui/thread_timer.h"
#include "platform/ui/virtual_keys.h"
#include "support/log_entries.h"
#include "support/scoped_env.h"
#include "support/served_resources.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using ui::IDCANCEL;
using ui::IDOK;

// What the box shows once it runs.
struct Shown {
    std::wstring icon;
    std::wstring ok_text;
    bool cancel_shown = false;
    bool ok_focused = false;
    std::wstring text;
    size_t line_breaks = 0;
    size_t elements_in_text = 0;
    std::wstring title;
    ui::Rect size;
};

Shown shown(CMessageBoxFrame& box)
{
    Shown s;
    s.icon = element_of(box, L"logo_img").style_attribute("background-image").value_or(L"");
    const html::element ok = element_of(box, L"ok-button");
    s.ok_text = ok.inner_text();
    s.ok_focused = ok.has_state(html::state_focus);
    // The cancel button counts as shown only when it has a border box in the view, not merely when
    // it exists in the page.
    s.cancel_shown = element_of(box, L"cancel-button").location(html::box::border, html::relative_to::view).has_value();
    const html::element text = element_of(box, L"msg");
    s.text = text.inner_text();
    s.line_breaks = text.select_all("br").size();
    // Compared with the count of line breaks, this checks that the prompt added no elements other
    // than the breaks.
    s.elements_in_text = text.children().size();
    s.title = box.GetWindowText();
    s.size = view_of(box).GetClientRect();
    return s;
}

TEST(MessageMarkup, KeepsTheLinesThatAreNotEmptyAsTextJoinedByLineBreaks)
{
    // Only "\n" splits lines, so the "\r" of "\r\n" stays in the text; empty lines are dropped;
    // the characters <, >, & and the double quote are escaped; characters beyond ASCII come out as
    // their UTF-8 bytes.
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"File: a.mp3 already exists. \n\nDo you want to replace it?", "File: a.mp3 already exists. <br />Do you want to replace it?"},
        {L"\none line\n", "one line"},
        {L"", ""},
        {L"\n\n\n", ""},
        {L"carriage\r\nreturn", "carriage\r<br />return"},
        {L"<img src=x>.mp3 & \"b\"", "&lt;img src=x&gt;.mp3 &amp; &quot;b&quot;"},
        {L"\u00e9t\u00e9 \U0001F3B5", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB5"},
    };
    for (const auto& [text, markup] : cases)
        EXPECT_EQ(message_markup(text), markup);
}

TEST(MessageBox, ShowsThePromptTheIconAndTheButtonsOfItsType)
{
    OwnerWindows owner;
    struct Case {
        const char* name;
        std::wstring prompt;
        unsigned type;
        std::wstring icon;
        std::wstring ok_text;
        bool cancel_shown;
        std::wstring text;
        size_t line_breaks;
    };
    const std::wstring warning = L"url(res-vl:icon_warning.png)";
    const std::wstring information = L"url(res-vl:icon_information.png)";
    // MB_OK labels its one button Close and hides Cancel; the information icon shows only with
    // MB_OK, and any other type shows the warning icon, as the ok-cancel case shows.
    const std::vector<Case> cases = {
        {"replace", L"File: /music/a b.mp3 already exists. \n\nDo you want to replace it?", ui::MB_OKCANCEL | ui::MB_ICONEXCLAMATION,
         warning, L"OK", true, L"File: /music/a b.mp3 already exists. Do you want to replace it?", 1},
        {"error", L"Something went wrong!", ui::MB_OK | ui::MB_ICONEXCLAMATION, warning, L"Close", false,
         L"Something went wrong!", 0},
        {"information", L"Done.", ui::MB_OK | ui::MB_ICONINFORMATION, information, L"Close", false, L"Done.", 0},
        {"ok-cancel drops the icon bits", L"Go?", ui::MB_OKCANCEL | ui::MB_ICONINFORMATION, warning, L"OK", true, L"Go?", 0},
        {"markup shown as text", L"<img src=x>.mp3 & <b>bold</b>", ui::MB_OK, warning, L"Close", false,
         L"<img src=x>.mp3 & <b>bold</b>", 0},
        {"empty", L"", ui::MB_OK, warning, L"Close", false, L"", 0},
    };
    for (const Case& c : cases) {
        CMessageBoxFrame box(c.prompt, c.type, &owner.view);
        Shown s;
        // The action records what is shown and ends the box itself, so IDOK here shows only that
        // the box ran to its loop.
        EXPECT_EQ(run_box(box, [&] {
                      s = shown(box);
                      box.EndDialog(IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(s.icon, c.icon) << c.name;
        EXPECT_EQ(s.ok_text, c.ok_text) << c.name;
        EXPECT_EQ(s.cancel_shown, c.cancel_shown) << c.name;
        EXPECT_TRUE(s.ok_focused) << c.name;
        // The inner text keeps the space written before the newlines and adds nothing for the line
        // break.
        EXPECT_EQ(s.text, c.text) << c.name;
        EXPECT_EQ(s.line_breaks, c.line_breaks) << c.name;
        EXPECT_EQ(s.elements_in_text, c.line_breaks) << c.name << ": nothing but the line breaks is markup";
        EXPECT_EQ(s.title, L"Veltrano Rud") << c.name;
        EXPECT_EQ(s.size, (ui::Rect{0, 0, 450, 230})) << c.name;
    }
}

TEST(MessageBox, ButtonsKeysAndTheCloseButtonGiveTheirResults)
{
    OwnerWindows owner;
    struct Case {
        const char* name;
        unsigned type;
        std::function<void(CMessageBoxFrame&)> act;
        int expected;
    };
    // A box of type MB_OK still names its single button ok-button; the close button answers
    // IDCANCEL even for MB_OK.
    const std::vector<Case> cases = {
        {"OK", ui::MB_OKCANCEL, [](CMessageBoxFrame& box) { click(box, "#ok-button"); }, IDOK},
        {"Cancel", ui::MB_OKCANCEL, [](CMessageBoxFrame& box) { click(box, "#cancel-button"); }, IDCANCEL},
        {"Close", ui::MB_OK, [](CMessageBoxFrame& box) { click(box, "#ok-button"); }, IDOK},
        {"Enter on the focused OK", ui::MB_OKCANCEL, [](CMessageBoxFrame& box) { press(box, ui::VK_RETURN); }, IDOK},
        {"Space on the focused Close", ui::MB_OK, [](CMessageBoxFrame& box) { press(box, ui::VK_SPACE); }, IDOK},
        {"Escape", ui::MB_OKCANCEL, [](CMessageBoxFrame& box) { press(box, ui::VK_ESCAPE); }, IDCANCEL},
        {"close button", ui::MB_OK, [](CMessageBoxFrame& box) { box.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CMessageBoxFrame box(L"Question?", c.type, &owner.view);
        EXPECT_EQ(run_box(box, [&] { c.act(box); }), c.expected) << c.name;
        // The owner, disabled while the box is modal, must be enabled again once the box has
        // ended.
        EXPECT_TRUE(owner.frame.IsWindowEnabled()) << c.name;
    }
}

TEST(MessageBox, TheLogLinkOpensTheLogAndTheBoxStaysOpen)
{
    TempFolder home;
    // Points the data home at the temporary folder, so the log path that the link opens is known
    // in advance.
    ScopedEnv data_home("XDG_DATA_HOME", home.path().string());
    // Records the commands that would be started instead of launching them.
    shell::ScopedRecordingDesktop desktop;
    OwnerWindows owner;
    CMessageBoxFrame box(L"The file cannot be opened.", ui::MB_OK, &owner.view);
    bool open_after_click = false;
    EXPECT_EQ(run_box(box, [&] {
                  click(box, "a[href=logfile]");
                  // Read inside the modal loop, right after the click, so it shows whether the
                  // link ended the box.
                  open_after_click = box.IsWindow();
                  box.EndDialog(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(open_after_click);
    EXPECT_EQ(desktop.started, (std::vector<std::vector<std::string>>{{"xdg-open", (home / "Rud" / "log.txt").string()}}));
}

TEST(MessageBox, APageWithoutItsElementsCannotBeCreatedAndThePromptFallsBackToTheSystemBox)
{
    TempFolder folder;
    configure_logging((folder / "log.txt").wstring());
    OwnerWindows owner;
    const std::string buttons = "<button id=ok-button>OK</button><button id=cancel-button>Cancel</button>";
    struct Case {
        const char* name;
        ServedResources::Files pages;
        unsigned type;
        int expected;
    };
    // Only the last page has the text area and both buttons; the page for MB_OK fails too without
    // the cancel button. DoModal answers -1 when the box cannot be created.
    const std::vector<Case> cases = {
        {"no page", {}, ui::MB_OK, -1},
        {"no text area", {{{L"messagebox", L"HTML"}, "<body>" + buttons + "</body>"}}, ui::MB_OK, -1},
        {"no OK button", {{{L"messagebox", L"HTML"}, "<body><div id=msg></div><button id=cancel-button>x</button></body>"}},
         ui::MB_OKCANCEL, -1},
        {"one button, no Cancel", {{{L"messagebox", L"HTML"}, "<body><div id=msg></div><button id=ok-button>OK</button></body>"}},
         ui::MB_OK, -1},
        {"two buttons", {{{L"messagebox", L"HTML"}, "<body><div id=msg></div>" + buttons + "</body>"}}, ui::MB_OKCANCEL, IDOK},
    };
    for (const Case& c : cases) {
        ServedResources pages(c.pages);
        CMessageBoxFrame box(L"Prompt", c.type, &owner.view);
        EXPECT_EQ(run_box(box, [&] { box.EndDialog(IDOK); }), c.expected) << c.name;
        EXPECT_FALSE(box.IsWindow()) << c.name;
    }
    // All four failed creations leave one entry between them, from the missing page; a page that
    // lacks elements logs nothing.
    EXPECT_EQ(read_log_entries(folder / "log.txt"),
              std::vector<std::string>{"CMessageBoxView::OnCreate->LoadHtmlResource(L\"messagebox\")"});

    // The system box of the headless backend logs the prompt and answers OK for one button.
    ServedResources no_pages;
    // With no page served, the program's own box cannot be created, so the answer comes from the
    // system box.
    EXPECT_EQ(show_message_box(&owner.view, L"Something went wrong!", L"Rud", ui::MB_OK | ui::MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(read_log_entries(folder / "log.txt").back(), "message box: Something went wrong!");
}

TEST(MessageBox, ThePromptFunctionAnswersWhatTheUserChoseInTheProgramsBox)
{
    OwnerWindows owner;
    bool program_box = false;
    // Fires inside the modal loop that show_message_box runs, and kills itself first, so it acts
    // once.
    const unsigned timer = ui::SetTimer(1, [&](unsigned self) {
        ui::KillTimer(self);
        // The box's view has the keyboard focus, and its OK button the page's.
        ui::Window* focused = ui::FocusedWindow();
        program_box = dynamic_cast<CMessageBoxView*>(focused) != nullptr;
        // Enter is delivered to whatever window holds the focus, so this also checks that the
        // focus went to the box's view.
        ui::DeliverKey(*focused, ui::VK_RETURN, U'\r', true);
    });
    // The system box of the headless backend would answer IDCANCEL for OK and Cancel.
    EXPECT_EQ(show_message_box(&owner.view, L"Replace?", L"Rud", ui::MB_OKCANCEL), IDOK);
    ui::KillTimer(timer);
    // IDOK alone could not tell the two boxes apart for every type; this checks the program's box
    // answered.
    EXPECT_TRUE(program_box);
}

}  // namespace
