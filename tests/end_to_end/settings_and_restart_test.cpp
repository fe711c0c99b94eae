// The Ogg quality changed in the settings box and the window moved: both are there again when
// the program starts next, and the next export uses the quality.

#include "cut_flow.h"
#include "media.h"

#include "support/process.h"
#include "support/settings_file.h"

namespace {

// The settings box's page as the box shows it with the Ogg tab chosen and the Ogg quality (0 to
// 10) set; the events follow.
PageShot ogg_settings(const Area& box, int quality, std::vector<std::string> events = {})
{
    static const char* const nominal[] = {"64", "80", "96", "112", "128", "160", "192", "224", "256", "320", "400"};
    const std::string number = std::to_string(quality);
    const std::string option = "<option value=\"" + number + "\">" + number + ",&nbsp;&nbsp;" + nominal[quality] + " kps";
    return {"SETTINGBOX.html",
            box.width,
            box.height,
            {{"<option value=\"1\" selected>", "<option value=\"1\">"},
             {"<option value=\"3\">OGG Files", "<option value=\"3\" selected>OGG Files"},
             {"name=\"m4a-option\" selected", "name=\"m4a-option\""},
             {"name=\"ogg-option\"", "name=\"ogg-option\" selected"},
             {option, "<option value=\"" + number + "\" selected>" + option.substr(option.find('>') + 1)}},
            std::move(events)};
}

class Restarting : public CutFlow {
protected:
    // Opens the settings box from the options menu of the main window; its window and area.
    std::optional<std::pair<unsigned long, Area>> open_settings_box()
    {
        const std::size_t from = desktop().windows.size();
        const Area help = take_page_shot(main_page(), {"#help-button"}).areas.at("#help-button").value_or(Area{});
        click("#help-button");
        click("#Li4", {"click " + std::to_string(help.centre_x()) + " " + std::to_string(help.centre_y())});
        const std::optional<WindowEvent> box = wait_for_window("Settings", from);
        if (!box)
            return std::nullopt;
        return std::pair{box->window, window_area(box->window)};
    }

    // Clicks the element of the box's page where page_shot lays it out.
    static void click_in(const Area& box, const PageShot& look, const std::string& selector)
    {
        const Area element = take_page_shot(look, {selector}).areas.at(selector).value_or(Area{}).moved(box.x, box.y);
        click_at(element.centre_x(), element.centre_y());
    }

    // Chooses the Ogg tab of the box and waits until it shows the quality.
    void choose_ogg_tab(const Area& box, int quality)
    {
        const PageShot first{"SETTINGBOX.html", box.width, box.height, {}, {}};
        click_in(box, first, "#menu-list option[value=\"3\"]");
        EXPECT_TRUE(shows("#right-section", {ogg_settings(box, quality), ogg_settings(box, quality == 5 ? 6 : 5), first}, box));
    }
};

TEST_F(Restarting, TheOggQualityAndTheWindowPlaceAreKeptAndTheNextExportUsesTheQuality)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    std::size_t from = desktop().windows.size();
    auto box = open_settings_box();
    ASSERT_TRUE(box);
    choose_ogg_tab(box->second, 5);
    // The quality list opened, and 8 chosen in it.
    const PageShot unfolded = ogg_settings(box->second, 5);
    const Area list = take_page_shot(unfolded, {"#ogg_select"}).areas.at("#ogg_select").value_or(Area{});
    const PageShot opened = ogg_settings(box->second, 5, {"click " + std::to_string(list.centre_x()) + " " + std::to_string(list.centre_y())});
    click_in(box->second, unfolded, "#ogg_select");
    EXPECT_TRUE(shows("#ogg_select popup", {opened, unfolded}, box->second));
    click_in(box->second, opened, "#ogg_select li[value=\"8\"]");
    EXPECT_TRUE(shows("#right-section", {ogg_settings(box->second, 8), ogg_settings(box->second, 5)}, box->second));
    keep("quality chosen", box->second);
    click_in(box->second, unfolded, "#ok-button");
    EXPECT_TRUE(wait_until_gone(box->first, from));

    ASSERT_NO_FATAL_FAILURE(move_main_window(100, 60));
    const Area moved = main_window();
    keep("moved");
    EXPECT_EQ(close_cut(), 0);
    EXPECT_NE(settings_text(data_folder() / "config" / "default.cfg").find("ogg-quality = 8\r\n"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(start_cut());
    EXPECT_EQ(main_window(), moved);
    keep("started again");
    from = desktop().windows.size();
    box = open_settings_box();
    ASSERT_TRUE(box);
    choose_ogg_tab(box->second, 8);
    keep("quality kept", box->second);
    click_in(box->second, ogg_settings(box->second, 8), "#cancel-button");
    EXPECT_TRUE(wait_until_gone(box->first, from));

    const fs::path tone = folder() / "tone.mp3";
    make_rising_tone(tone, 5);
    ASSERT_NO_FATAL_FAILURE(open_with_chooser(tone));
    const PageShot tone_loaded = loaded_look("tone.mp3", default_selection(analysed_duration(tone)));
    EXPECT_TRUE(shows("#full-time-label", {tone_loaded, main_page()}));
    EXPECT_TRUE(loaded(tone_loaded));
    const fs::path typed = folder() / "at quality 8";
    export_with_chooser(3, typed);
    EXPECT_TRUE(exported(typed.string() + ".ogg"));
    // Vorbis at quality 8: 256 kb/s nominal.
    EXPECT_EQ(probe(typed.string() + ".ogg").bit_rate, 256000);
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
