#pragma once
// Running the program's boxes headless: a frame with a view to own them, an action run from a
// timer inside a box's modal loop, and input to the box's page as the window system gives it.

#include "app/page_view/layout_view.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

#include <functional>
#include <string>

// The frame at (100, 100) with a child view, as the main frame and main view are.
class OwnerWindows {
public:
    OwnerWindows();
    ~OwnerWindows();
    ui::Frame frame;
    ui::Window view;
};

// Runs the box with DoModal; the action runs once from a timer inside its loop. The box's answer.
int run_box(ui::Dialog& box, const std::function<void()>& action);

// The page view the box holds.
layout_view& view_of(ui::Dialog& box);
html::element element_of(ui::Dialog& box, const std::wstring& id);

// A click with the left button at the centre of the first element the CSS selector matches,
// as the window system delivers it.
void click(ui::Dialog& box, const std::string& selector);
// A key pressed and released in the box's view.
void press(ui::Dialog& box, unsigned virtual_key);
