#pragma once
// A frameless top-level window: no caption or border of its own, its whole area is the child
// view. The window's shape may be any Region; WM_NCHITTEST answers of the view and the frame
// turn presses into move and resize drags and pick the pointer shape (see input.h).

#include "platform/ui/region.h"
#include "platform/ui/top_level.h"

#include <optional>

namespace ui {

class Frame : public TopLevel {
public:
    // Creates the hidden frame at the rectangle: WM_CREATE, WM_GETMINMAXINFO, WM_SIZE.
    bool CreateFrame(const std::wstring& title, Rect rect);

    // Sets the shape; none is the whole window.
    void SetWindowRgn(std::optional<Region> region);
    const std::optional<Region>& GetWindowRgn() const { return m_region; }

private:
    std::optional<Region> m_region;
};

}  // namespace ui
