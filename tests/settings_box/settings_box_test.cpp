// The settings box on the headless backend with its real page and the program's settings.

#include "app/boxes/settings_box.h"

#include "app/settings/settings_manager.h"
#include "base/log.h"
#include "boxes/box_driver.h"
#include "message_recorder.h"
#include "platform/ui/virtual_keys.h"
#include "support/log_entries.h"
#include "support/process.h"
#include "support/served_resources.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

class SettingsBoxTest : public testing::Test {
protected:
    void SetUp() override { main_settings::instance() = main_settings(); }
    void TearDown() override { main_settings::instance() = main_settings(); }

    OwnerWindows owner;
};

TEST_F(SettingsBoxTest, OpensWithTheStoreShownAndOkKeepsAChange)
{
    // The box opens with option 3 selected. One step down from 3 gives 4, which OK must write to
    // the store.
    main_settings::instance().ogg_quality = 3;
    CSettingBoxFrame box(&owner.view);
    std::wstring title;
    ui::Rect size;
    bool apply_disabled = false;
    // run_box runs the box while the lambda acts on it, then returns the box's result.
    EXPECT_EQ(run_box(box, [&] {
                  title = box.GetWindowText();
                  size = view_of(box).GetClientRect();
                  apply_disabled = element_of(box, L"apply-button").has_state(html::state_disabled);
                  // Clicks the option that already matches the stored value, so the key step that
                  // follows starts from 3.
                  click(box, "option[value=\"3\"]");
                  view_of(box).page().set_focus(element_of(box, L"ogg_select"));
                  press(box, ui::VK_DOWN);
                  click(box, "#ok-button");
              }),
              ui::IDOK);
    EXPECT_EQ(title, L"Settings");
    EXPECT_EQ(size, (ui::Rect{0, 0, 420, 420}));
    EXPECT_TRUE(apply_disabled);
    EXPECT_EQ(main_settings::instance().ogg_quality, 4u);
}

TEST_F(SettingsBoxTest, CancelEscapeAndTheCloseButtonWriteNothing)
{
    // Each closer carries a name so a failure shows which way of closing wrote a value.
    const std::vector<std::pair<const char*, std::function<void(CSettingBoxFrame&)>>> closers = {
        {"Cancel", [](CSettingBoxFrame& box) { click(box, "#cancel-button"); }},
        {"Escape", [](CSettingBoxFrame& box) { press(box, ui::VK_ESCAPE); }},
        {"close button", [](CSettingBoxFrame& box) { box.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE); }},
    };
    for (const auto& [name, close] : closers) {
        CSettingBoxFrame box(&owner.view);
        EXPECT_EQ(run_box(box, [&] {
                      // One step right on the slider is a real change, so the test shows that
                      // closing discards it rather than having nothing to discard.
                      view_of(box).page().set_focus(element_of(box, L"m4a_slider"));
                      press(box, ui::VK_RIGHT);
                      close(box);
                  }),
                  ui::IDCANCEL)
            << name;
        // 200 is the default M4A quality left by SetUp; the step to 201 is never written.
        EXPECT_EQ(main_settings::instance().m4a_quality, 200u) << name;
    }
}

TEST_F(SettingsBoxTest, AMissingControlIsLoggedAndReported)
{
    const TempFolder temp;
    configure_logging((temp / "log.txt").wstring());
    std::string page = read_file(PAGES_FOLDER "/SETTINGBOX.html");
    // 15 is the length of the original id attribute, so only that attribute is renamed.
    page.replace(page.find("id=\"ogg_select\""), 15, "id=\"gone\"");
    const ServedResources served({{{L"SETTINGBOX", L"HTML"}, page}}, true);

    // The failure box is the program's own; here it only counts.
    MessageRecorder app;
    // The app object answers the failure box through MessageRecorder, so nothing is shown.
    CSettingBoxFrame box(&owner.view);
    EXPECT_EQ(run_box(box, [&] { click(box, "#cancel-button"); }), ui::IDCANCEL);
    EXPECT_EQ(app.prompts, std::vector<std::wstring>{L"Something went wrong!"});
    const std::vector<std::string> log = read_log_entries(temp / "log.txt");
    // The log names the id the page lacked.
    EXPECT_NE(std::find(log.begin(), log.end(), "SettingBox.htm :: dom ( id:ogg_select ) = nullptr"), log.end());
}

}  // namespace
