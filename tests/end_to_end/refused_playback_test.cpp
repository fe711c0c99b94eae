// A preview or a playback that the engine refuses (the file moved away after it was loaded)
// shows the engine's message, as a refused export does.

#include "tone_flow.h"

namespace {

using RefusedPlayback = ToneFlow;

// The message box of the size as it shows the text: one button, "Close".
PageShot message_look(const Area& box, const std::string& text)
{
    return {"MESSAGEBOX.html", box.width, box.height,
            {{"<div id=\"msg\"></div>", "<div id=\"msg\">" + text + "</div>"},
             {">OK</button><button id=\"cancel-button\" class=\"exit-buttons\">",
              ">Close</button><button id=\"cancel-button\" class=\"exit-buttons\" style=\"display:none\">"}},
            {}};
}

TEST_F(RefusedPlayback, PreviewAndPlayOfAFileMovedAwayShowTheEnginesMessage)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_tone());
    const fs::path moved = folder() / "moved tone.mp3";
    fs::rename(tone, moved);

    for (const std::string button : {"#preview-button", "#play-button"}) {
        SCOPED_TRACE(button);
        const std::size_t from = desktop().windows.size();
        click(button);
        const std::optional<WindowEvent> message = wait_for_window("Veltrano Rud", from);
        ASSERT_TRUE(message) << "no message";
        const Area box = window_area(message->window);
        keep("refused " + button.substr(1), box);
        const PageShot told = message_look(box, "Can not open " + tone.string() + ".");
        EXPECT_TRUE(shows("#msg", {told, message_look(box, ""), message_look(box, "Can not open " + moved.string() + ".")}, box));
        const Area close = take_page_shot(told, {"#ok-button"}).areas.at("#ok-button").value_or(Area{}).moved(box.x, box.y);
        click_at(close.centre_x(), close.centre_y());
        EXPECT_TRUE(wait_until_gone(message->window, from));
        EXPECT_TRUE(wait_for_focus(main_window_id()));
    }
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
