#pragma once
// The main view on the real main page, headless: a frame holding the view, bound to a
// recording controller; message boxes, the open and save choosers and the desktop are fakes
// that record what they are asked and answer as the test scripted.

#include "app/views/main_view.h"
#include "platform/shell/recording_desktop.h"
#include "platform/ui/app.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/frame.h"
#include "support/recording_core.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Records every message box and answers from a queue (IDOK when it is empty).
class answering_app : public ui::App {
public:
    struct shown_box {
        std::wstring prompt;
        unsigned type;
        bool operator==(const shown_box&) const = default;
    };
    std::vector<shown_box> boxes;
    std::deque<int> answers;

    int DoMessageBox(const std::wstring& prompt, unsigned type, unsigned) override;
};

// Records every chooser request and answers from a queue (cancelled when it is empty).
class scripted_chooser : public ui::FileChooser {
public:
    std::vector<ui::FileChooserRequest> requests;
    std::deque<std::optional<ui::ChosenFile>> answers;

    std::optional<ui::ChosenFile> Choose(const ui::FileChooserRequest& request) override;
};

class MainViewTest : public ::testing::Test {
protected:
    MainViewTest();
    ~MainViewTest() override;

    html::element by_id(const std::string& id);
    std::wstring attribute(const std::string& id, const std::string& name);
    // A click on the page's button, as the button raises it.
    void click(const std::string& id);
    // A value-changed event raised by the element, as its behavior raises it.
    void change(const std::string& id, unsigned reason);
    // Runs what the page and the window layer have posted.
    void run_posted();
    // Runs the action from the main loop, once: inside a box's modal loop when one runs.
    static void later(std::function<void()> action);
    // Opens the file as the user does: the open chooser answers it, the analysis succeeds
    // with the duration; the lines sent on the way are forgotten.
    void load(const std::wstring& path, double seconds);

    answering_app app;
    scripted_chooser chooser;
    shell::ScopedRecordingDesktop desktop;
    recording_core core;
    ui::Frame frame;
    CMainView view;
};
