/*
 * Drives the settings form on a headless page built from the program's settings markup, over the
 * fixture's own main_settings instead of the process-wide one. The fixture's open() builds the
 * page, then the form with three callbacks: an id lookup that clears its ok flag on a miss, one
 * that collects each result the box ends with, and one that notes the main window's place. It then
 * sends the page's unhandled behavior events to the form. Tests act through clicks and keys, then
 * check the store, the Apply button's disabled state, the ended results and the prompts
 * MessageRecorder caught. A test may call open() again; each call replaces both page and form.
 */
#include "app/boxes/settings_form.h"

#include "app/settings/settings_manager.h"
#include "message_recorder.h"
#include "support/page/page_fixture.h"
#include "support/process.h"
#include "support/settings_file.h"
#include "support/temp_folder.h"
#include "support/without_file_override.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string settings_page()
{
    // Read from disk on each call, so every open() starts from the unedited markup.
    return read_file(PAGES_FOLDER "/SETTINGBOX.html");
}

// The page with one text replaced.
std::string edited_page(const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. With no match the test records a failure and goes on
    // with the page unchanged.
    std::string page = settings_page();
    const std::size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        page.replace(at, from.size(), to);
    return page;
}

// The settings box on the page of the given markup, over a store of its own.
class SettingsFormTest : public testing::Test {
protected:
    // The default argument is evaluated per call, so each open() gets a fresh copy of the page.
    void open(const std::string& markup = settings_page())
    {
        // 420 by 420 matches the box's client rectangle in the box test. The map serves the styles
        // page under the resource name the settings page uses.
        m_page.emplace(markup, 420, 420,
                       std::map<std::string, std::string>{{"res-vl:BOX-STYLES.HTML", read_file(PAGES_FOLDER "/BOX-STYLES.html")}});
        // A miss returns the empty element and sets ok to false; the form reports that as
        // "Something went wrong!" (see the missing-control test).
        m_form.emplace(settings, [this](const std::wstring& id, bool& ok) {
            const html::element found = m_page->view.root().find_first("id", id);
            if (!found)
                ok = false;
            // The place callback stores the running count in winx, so a saved misc.cfg shows which
            // save wrote it: the first save has winx = 1, the second winx = 2.
            return found;
        }, [this](int result) { ended.push_back(result); }, [this] { ++places_noted; settings.winx = places_noted; });
        // The page's events that no element handled reach the form, as in the box.
        m_page->view.set_window_handler(std::make_shared<forward>(*m_form));
        // The layout is updated after open(), so element locations reflect what open() showed and
        // hid; shown() depends on this.
        m_form->open();
        m_page->view.update_layout();
    }

    html_test::page& page() { return *m_page; }
    settings_form& form() { return *m_form; }
    html::element by_id(const std::string& id) { return m_page->by_id(id); }
    // A hidden element has no location here, so a present optional means the element is laid out
    // on screen.
    bool shown(const std::string& id) { return by_id(id).location(html::box::border, html::relative_to::view).has_value(); }
    bool apply_enabled() { return !by_id("apply-button").has_state(html::state_disabled); }

    // Picks the format in the list on the left.
    void pick_tab(const std::string& option_text)
    {
        for (const html::element& option : by_id("menu-list").select_all("option")) {
            // The tab text is widened byte by byte, which is right only for ASCII texts such as
            // "OGG Files".
            if (option.inner_text() == std::wstring(option_text.begin(), option_text.end())) {
                const html::rect box = *option.location(html::box::border, html::relative_to::view);
                // Clicks 5 pixels inside the option's left edge, halfway down, so the click lands
                // on the option itself.
                page().click(box.left + 5, box.top + box.height / 2);
                return;
            }
        }
        // A tab text that no option has fails the test but does not stop it.
        ADD_FAILURE() << option_text;
    }

    // The user moves the control's value one step down with the keyboard.
    void nudge(const std::string& id)
    {
        page().view.set_focus(by_id(id));
        // One step down in the list raises the value by one step: ogg_select goes from 5 to 6 (see
        // the OK test).
        page().key(html::vk::down);
    }

    // Stands for a store that something else changed after the box had read it.
    void scribble_over_settings()
    {
        // Each field gets a value the form would never write. Afterwards a field that still reads
        // 999 (or mp3_vbr 0) shows it was not written; any other value shows the form wrote it.
        settings.mp3_vbr = 0;
        settings.mp3_bitrate = 999;
        settings.mp3_vbrquality = 999;
        settings.ogg_quality = 999;
        settings.m4a_quality = 999;
    }

    MessageRecorder boxes;
    main_settings settings;
    std::vector<int> ended;
    // How often the form had the main window's place put into the store; the count is the place.
    int places_noted = 0;

private:
    class forward : public html::event_handler {
    public:
        // Only behavior events reach the handler. Its return value tells the page whether the form
        // handled the event.
        explicit forward(settings_form& form) : event_handler(html::handle_behavior_event), m_form(form) {}
        bool on_event(const html::element&, html::behavior_params& params) override { return m_form.on_event(params); }

    private:
        settings_form& m_form;
    };

    // Both are optional so that open() can rebuild them. m_form is declared after m_page, so at
    // teardown the form is destroyed before the page that refers to it.
    std::optional<html_test::page> m_page;
    std::optional<settings_form> m_form;
};

TEST_F(SettingsFormTest, TheModeShowsItsRadioAndRowAndAnyVariableRateStaysVariable)
{
    const struct {
        unsigned stored;
        bool vbr;
        unsigned kept;
    } cases[] = {{0, false, 0}, {1, true, 1}, {2, true, 2}};
    for (const auto& c : cases) {
        settings.mp3_vbr = c.stored;
        open();
        pick_tab("MP3 Files");
        EXPECT_EQ(by_id("mode0").has_state(html::state_checked), !c.vbr) << c.stored;
        EXPECT_EQ(by_id("mode1").has_state(html::state_checked), c.vbr) << c.stored;
        EXPECT_EQ(shown("normal_mode"), !c.vbr) << c.stored;
        EXPECT_EQ(shown("vbr_mode"), c.vbr) << c.stored;

        // Another change and Apply keep the mode as it was stored.
        nudge("ogg_select");
        page().click("apply-button");
        EXPECT_EQ(settings.mp3_vbr, c.kept) << c.stored;
    }
    // No prompt means the page had every control the form looks up.
    EXPECT_TRUE(boxes.prompts.empty());
}

TEST_F(SettingsFormTest, TheListPicksTheTabAndTheRadiosSwitchTheRows)
{
    open();
    // The form opens on the M4A tab: only its slider is laid out, and the MP3 and OGG rows are
    // hidden.
    EXPECT_TRUE(shown("m4a_slider"));
    EXPECT_FALSE(shown("mode0"));
    EXPECT_FALSE(shown("ogg_select"));
    pick_tab("OGG Files");
    EXPECT_TRUE(shown("ogg_select"));
    EXPECT_FALSE(shown("m4a_slider"));
    EXPECT_FALSE(apply_enabled()) << "picking a tab is no change";

    pick_tab("MP3 Files");
    page().click("mode0");
    EXPECT_TRUE(shown("normal_mode"));
    EXPECT_FALSE(shown("vbr_mode"));
    // Clicking a radio counts as a change, unlike picking a tab.
    EXPECT_TRUE(apply_enabled());
    page().click("mode1");
    EXPECT_FALSE(shown("normal_mode"));
    EXPECT_TRUE(shown("vbr_mode"));
}

TEST_F(SettingsFormTest, OpeningShowsTheStoreWithApplyDisabled)
{
    settings.mp3_bitrate = 192;
    settings.mp3_vbrquality = 2;
    settings.ogg_quality = 9;
    settings.m4a_quality = 350;
    open();
    EXPECT_FALSE(apply_enabled());
    EXPECT_FALSE(form().changed());
    EXPECT_EQ(by_id("mp3_normal_bitrate").get_value(), html::value::from_int(192));
    // The bitrate control shows its value with the unit, "192 kbps", in its span.
    EXPECT_EQ(by_id("mp3_normal_bitrate").select_first("span").inner_text(), L"192 kbps");
    EXPECT_EQ(by_id("mp3_vbr_quality").get_value(), html::value::from_int(2));
    EXPECT_EQ(by_id("ogg_select").get_value(), html::value::from_int(9));
    EXPECT_EQ(by_id("m4a_slider").get_value(), html::value::from_int(350));
    EXPECT_EQ(by_id("m4a_edit").inner_text(), L"350");
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(boxes.prompts.empty());
}

TEST_F(SettingsFormTest, ApplyWritesTheFiveFieldsAndIsDisabledAgain)
{
    open();
    page().view.set_focus(by_id("m4a_slider"));
    // One step right on the slider moves it from 200 to 201, and the edit box follows the slider.
    page().key(html::vk::right);
    EXPECT_EQ(by_id("m4a_edit").inner_text(), L"201");
    EXPECT_TRUE(apply_enabled());

    // The store is scribbled after the change and before Apply, so Apply must write all five
    // fields from the controls: mode 1, bitrate 192, VBR quality 4, OGG 5 and the changed M4A
    // value 201.
    scribble_over_settings();
    page().click("apply-button");
    EXPECT_EQ(settings.mp3_vbr, 1u);
    EXPECT_EQ(settings.mp3_bitrate, 192u);
    EXPECT_EQ(settings.mp3_vbrquality, 4u);
    EXPECT_EQ(settings.ogg_quality, 5u);
    EXPECT_EQ(settings.m4a_quality, 201u);
    EXPECT_FALSE(apply_enabled());
    EXPECT_TRUE(ended.empty()) << "Apply leaves the box open";

    // OK without a further change writes nothing.
    scribble_over_settings();
    page().click("ok-button");
    // After Apply, no change is pending, so OK leaves 999 in place yet still ends the box with
    // IDOK.
    EXPECT_EQ(settings.ogg_quality, 999u);
    EXPECT_EQ(ended, std::vector<int>{ui::IDOK});
}

TEST_F(SettingsFormTest, OkWritesAChangeAndCancelNever)
{
    open();
    scribble_over_settings();
    page().click("ok-button");
    EXPECT_EQ(settings.mp3_bitrate, 999u) << "OK without a change";
    EXPECT_EQ(ended, std::vector<int>{ui::IDOK});

    // The store is reset before each reopening so every part starts from the default values.
    settings = main_settings();
    open();
    nudge("ogg_select");
    scribble_over_settings();
    page().click("cancel-button");
    EXPECT_EQ(settings.ogg_quality, 999u) << "Cancel after a change";
    EXPECT_EQ(ended, (std::vector<int>{ui::IDOK, ui::IDCANCEL}));

    settings = main_settings();
    open();
    nudge("ogg_select");
    page().click("ok-button");
    // The default OGG quality of 5 becomes 6 after one step down.
    EXPECT_EQ(settings.ogg_quality, 6u) << "OK after a change";
    EXPECT_TRUE(boxes.prompts.empty());
}

TEST_F(SettingsFormTest, OkAndApplySaveAChangeAtOnceAndSayWhenTheyCannot)
{
    const TempFolder folder;
    const std::filesystem::path config = folder / "config";
    std::filesystem::create_directory(config);
    // Loads from the temporary folder, so each save writes default.cfg and misc.cfg into its
    // config folder.
    settings.load(folder.path().wstring().c_str(), {});
    open();
    nudge("ogg_select");
    page().click("apply-button");
    // Apply saves to disk at once. Lines in the file end in CRLF.
    EXPECT_NE(settings_text(config / "default.cfg").find("ogg-quality = 6\r\n"), std::string::npos);
    // The main window's place as it is at each save.
    EXPECT_NE(settings_text(config / "misc.cfg").find("winx = 1\r\n"), std::string::npos);
    nudge("ogg_select");
    page().click("ok-button");
    // The second step takes 6 to 7, and the place count is now 2.
    EXPECT_NE(settings_text(config / "default.cfg").find("ogg-quality = 7\r\n"), std::string::npos);
    EXPECT_NE(settings_text(config / "misc.cfg").find("winx = 2\r\n"), std::string::npos);
    // OK without a change saves the place all the same.
    open();
    // OK with no change still saves misc.cfg (winx becomes 3); default.cfg keeps 7.
    page().click("ok-button");
    EXPECT_NE(settings_text(config / "misc.cfg").find("winx = 3\r\n"), std::string::npos);
    EXPECT_NE(settings_text(config / "default.cfg").find("ogg-quality = 7\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.prompts.empty());

    // "misc.cfg" cannot be replaced.
    std::filesystem::remove(config / "misc.cfg");
    // A folder in place of the file makes writing misc.cfg fail, and the prompt names that file.
    std::filesystem::create_directories(config / "misc.cfg" / "inside");
    open();
    nudge("ogg_select");
    page().click("ok-button");
    EXPECT_EQ(boxes.prompts, std::vector<std::wstring>{L"The settings could not be saved.\n\ncan not write " +
                                                       (config / "misc.cfg").wstring() + L"."});
    // A failed save is reported, but the box still ends with IDOK, which makes three OKs so far.
    EXPECT_EQ(ended, (std::vector<int>{ui::IDOK, ui::IDOK, ui::IDOK}));

    // A folder that takes no new file: Apply and OK (with no further change) say so and name it.
    std::filesystem::remove_all(config / "misc.cfg");
    boxes.prompts.clear();
    // Mode 0555 lets no new file be created in config. The clicks run inside the
    // WithoutFileOverride scope, and the mode is restored afterwards so TempFolder can remove the
    // folder.
    chmod(config.c_str(), 0555);
    {
        const WithoutFileOverride as_user;
        open();
        nudge("ogg_select");
        page().click("apply-button");
        page().click("ok-button");
    }
    chmod(config.c_str(), 0755);
    const std::wstring folder_refused = L"The settings could not be saved.\n\ncan not write in the folder " + config.wstring() + L".";
    // Apply and then OK each try to save, so each fails and prompts once with the folder's name.
    EXPECT_EQ(boxes.prompts, (std::vector<std::wstring>{folder_refused, folder_refused}));
    // default.cfg still holds 7 from the last save that succeeded.
    EXPECT_NE(settings_text(config / "default.cfg").find("ogg-quality = 7\r\n"), std::string::npos);
}

TEST_F(SettingsFormTest, ValuesOutsideTheirRangesAreStoredAtTheNearestBound)
{
    const struct {
        const char* list;
        const char* from;
        const char* to;
        int chosen;
        unsigned main_settings::*field;
        unsigned stored;
    } cases[] = {
        {"mp3_normal_bitrate", "\"320\">", "\"400\">", 400, &main_settings::mp3_bitrate, 320},
        {"mp3_normal_bitrate", "\"8\">", "\"4\">", 4, &main_settings::mp3_bitrate, 8},
        {"mp3_vbr_quality", "\"9\">", "\"12\">", 12, &main_settings::mp3_vbrquality, 9},
        {"mp3_vbr_quality", "\"0\">0,", "\"-3\">0,", -3, &main_settings::mp3_vbrquality, 0},
        {"ogg_select", "\"10\">", "\"11\">", 11, &main_settings::ogg_quality, 10},
        {"ogg_select", "\"0\">0,&nbsp;&nbsp;64", "\"x\">0,&nbsp;&nbsp;64", 0, &main_settings::ogg_quality, 5},
    };
    for (const auto& c : cases) {
        settings = main_settings();
        open(edited_page(c.from, c.to));
        // A chosen value of 0 marks the case where the control gets the non-numeric string "x".
        by_id(c.list).set_value(c.chosen ? html::value::from_int(c.chosen) : html::value::from_string(L"x"));
        // Stepping the M4A slider enables Apply and leaves the list's value as it was set.
        nudge("m4a_slider");
        page().click("apply-button");
        EXPECT_EQ(settings.*c.field, c.stored) << c.list << " " << c.to;
    }
}

TEST_F(SettingsFormTest, AMissingControlIsReportedAndStoresItsReplacement)
{
    const struct {
        const char* id;
        unsigned main_settings::*field;
        unsigned replacement;
    } cases[] = {
        {"mode1", &main_settings::mp3_vbr, 0},
        {"mp3_normal_bitrate", &main_settings::mp3_bitrate, 128},
        {"mp3_vbr_quality", &main_settings::mp3_vbrquality, 4},
        {"ogg_select", &main_settings::ogg_quality, 5},
        {"m4a_slider", &main_settings::m4a_quality, 200},
    };
    for (const auto& c : cases) {
        settings = main_settings();
        settings.mp3_bitrate = 320;
        settings.mp3_vbrquality = 9;
        settings.ogg_quality = 9;
        settings.m4a_quality = 499;
        boxes.prompts.clear();
        open(edited_page(std::string("id=\"") + c.id + "\"", "id=\"gone\""));
        EXPECT_EQ(boxes.prompts, std::vector<std::wstring>{L"Something went wrong!"}) << c.id;
        // The report at opening does not count as a change, so Apply stays disabled.
        EXPECT_FALSE(apply_enabled()) << c.id;

        // Steps a control other than the missing one: the OGG list when the slider is gone,
        // otherwise the slider.
        nudge(c.field == &main_settings::m4a_quality ? "ogg_select" : "m4a_slider");
        page().click("apply-button");
        EXPECT_EQ(settings.*c.field, c.replacement) << c.id;
        // Apply reports the missing control again, giving two prompts in all.
        EXPECT_EQ(boxes.prompts.size(), 2u) << c.id;
    }
}

}  // namespace
