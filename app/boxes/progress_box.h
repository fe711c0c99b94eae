#pragma once
// A progress box: a box of 420 x 220 pixels holding a progress view, titled with the progress
// in percent ("0 %" until the first report). The program's command opens it with DoModal and
// drives it from the controller's ticks, which go on inside its modal loop: SetProgress with
// every progress report, EndDialog with the result. The page's button ends it with IDCANCEL.

#include "app/boxes/box_frame.h"
#include "app/boxes/progress_view.h"

template <class BoxView>
class progress_box : public box_frame {
public:
    // owner: the window the box belongs to; path: the file shown on the page.
    progress_box(ui::Window* owner, std::wstring path, progress_clock clock = clock_ms)
        : box_frame(owner, 420, 220, L"0 %"), m_view(std::move(path), std::move(clock))
    {
    }

    void SetProgress(double progress)
    {
        m_view.SetProgress(progress);
        SetWindowText(progress_title(progress));
    }

    BoxView& view() { return m_view; }

private:
    layout_view& View() override { return m_view; }

    BoxView m_view;
};
