#pragma once
// The base of every window of the program that shows a page (the main view and the views of
// the boxes): a child view of the window layer that, when its window is created, loads its
// page from the program's resources, answers the page's "res-vl:" URLs from them, attaches the
// program's page behaviors and hands every page event that no element handled to on_event.
// It reads the page metrics that the main frame sizes itself by, answers the hit test so that
// the frame's caption and borders work through the page, moves the window buttons when the
// frame is maximised or restored, and finds elements with a log line for each one missing.
// UI thread only.

#include "platform/html/behavior_registry.h"
#include "platform/html/events.h"
#include "platform/html_window/page_window.h"

#include <optional>
#include <string>

// Sent by the main frame after every size change; wParam 1 when it is maximised, else 0.
inline constexpr unsigned WM_ZOOM_CHANGED = ui::WM_USER + 0x10;

// A page's contract with its host window, from the style of its root element (html) as
// properties with a leading dash ("-client_min_width: 800px"), or as attributes of the root
// without it, which win. Pixels; -1 when the page does not set one.
struct page_metrics {
    int client_min_width = -1;
    int client_max_width = -1;
    int client_min_height = -1;
    int xp_frame_delta = -1;      // width of the frame's sizing border
    int xp_caption_height = -1;   // height of the caption strip
    int xp_round_corner = -1;     // size of the window's round corners
    bool operator==(const page_metrics&) const = default;
};

class layout_view : public html_window::PageWindow, public html::event_handler {
public:
    // The page behaviors of every view by name: the program's own (register_page_behaviors)
    // from the first use on. Pages name them with the CSS property `behavior`.
    static html::behavior_registry& behaviors();

    const page_metrics& PageMetrics() const { return m_metrics; }
    // The loaded page's resource name followed by ".htm"; empty before a page was loaded.
    const std::wstring& PageName() const { return m_page_name; }

    // Element lookups. The caller sets ok to true and runs a sequence of lookups; each one that
    // finds nothing logs its line ("<page> :: dom ( id:<id> ) = nullptr" and the like) and sets
    // ok to false; the caller tests ok once.
    html::element GetRootElement(bool& ok);
    // The first element below the root, in document order, whose attribute "id" is the id.
    html::element GetElementById(const std::wstring& id, bool& ok, const html::element& root);
    html::element GetBodyElement(bool& ok, const html::element& root);

protected:
    // page: the name of the page resource the view shows (of type HTML); load_failure_text:
    // the log line when it cannot be loaded, which fails the window's creation.
    layout_view(std::wstring page, std::wstring load_failure_text);

    // Loads the page resource into the view and reads the page metrics; false when the
    // resource is missing or empty or the page cannot be loaded.
    bool LoadHtmlResource(const std::wstring& name);

    // The view's own preparation of its page once it is loaded: 0, or -1 to fail the creation.
    virtual int PreparePage() { return 0; }
    // The view's own message handlers; they see what the page left alone, after WM_CREATE.
    virtual std::optional<ui::LRESULT> OnMessage(unsigned /*message*/, ui::WPARAM, ui::LPARAM) { return std::nullopt; }

    // Ends the box the view sits in, if it sits in one.
    void EndParentDialog(int result);

    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;

private:
    int OnCreate();
    ui::LRESULT OnNcHitTest(ui::LPARAM screen_point);
    ui::LRESULT OnZoomChanged(ui::WPARAM maximised);
    void ReadPageMetrics(const html::element& root);

    std::wstring m_page;
    std::wstring m_load_failure_text;
    std::wstring m_page_name;
    page_metrics m_metrics;
};

// A page metric's text read as a decimal whole number: leading blanks and a sign allowed,
// reading ends at the first other character; clamped to the 32-bit range; -1 without a digit.
int read_page_metric(const std::wstring& text);
