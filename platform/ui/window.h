#pragma once
// A window object with a message procedure. Subclasses override WindowProc and hand what they
// leave alone to DefWindowProc. On GTK a window is a widget: a frameless top-level window
// (Frame), a modal dialog (Dialog) or a child view that paints with cairo and gets mouse,
// wheel, key, focus and size input as messages. On the headless backend the same objects
// exist without widgets, so tests create them, send and post messages and drive input.
// UI thread only.

#include "platform/ui/window_messages.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

namespace ui {

// A tooltip's text and the part of the client area where it holds.
struct ToolTip {
    std::wstring text;
    Rect area;
};

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates this window as a child view filling the client area of the parent: WM_CREATE
    // (-1 fails the creation, after WM_DESTROY), then WM_SIZE. Shown with the parent.
    bool CreateChild(Window& parent);

    // WM_DESTROY to this window, then to its children; then the widget goes and PostNcDestroy
    // runs. Closing the application's main window ends its main loop.
    void DestroyWindow();
    bool IsWindow() const { return m_alive != nullptr; }

    Window* GetParent() const { return m_parent; }
    Window& GetTopLevel();

    // Synchronous: the window's procedure answers before this returns. 0 for a window that
    // does not exist.
    LRESULT SendMessage(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0);
    // Queued: runs from the main loop after the current handler; dropped when the window is
    // destroyed before that.
    void PostMessage(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0);

    void ShowWindow(int command);
    bool IsWindowVisible() const { return m_visible; }
    // Maximised or minimised; only top-level windows ever are.
    virtual bool IsZoomed() const { return false; }
    virtual bool IsIconic() const { return false; }

    Rect GetClientRect() const;   // (0, 0, width, height)
    Rect GetWindowRect() const;   // screen coordinates
    Point ScreenToClient(Point screen) const;
    Point ClientToScreen(Point client) const;

    // Asks for a repaint: on GTK from the main loop; on the headless backend NeedsPaint tells.
    void Invalidate();
    bool NeedsPaint() const { return m_needs_paint; }
    // WM_ERASEBKGND, then WM_PAINT, with the cairo context.
    void Paint(cairo_t* cr);

    void SetFocus();
    bool HasFocus() const;
    // A disabled window and its children get no input.
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const { return m_enabled; }

    // Files dropped on the window arrive as WM_DROPFILES.
    void DragAcceptFiles(bool accept = true);
    bool AcceptsFiles() const { return m_accepts_files; }

    void SetWindowText(const std::wstring& text);
    const std::wstring& GetWindowText() const { return m_text; }
    // Window icon from the bytes of an image file (PNG); false, the icon unchanged, when they
    // cannot be read or there are none.
    bool SetIcon(std::span<const unsigned char> image);

    // The tooltip at a client point of a child view, or nothing (the default). GTK asks once the
    // pointer has rested for its hover delay and shows the text beside the pointer in the
    // desktop's tooltip style, until the pointer leaves the area or a button or key is pressed.
    virtual std::optional<ToolTip> ToolTipAt(Point /*client*/) { return std::nullopt; }

    // The GTK widget, or null on the headless backend or before creation.
    GtkWidget* widget() const { return m_widget; }
    const std::vector<Window*>& children() const { return m_children; }

protected:
    virtual LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam);
    virtual LRESULT DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam);
    // Runs after the window is gone; an object that owns itself may delete itself here.
    virtual void PostNcDestroy() {}
    // Runs when the window is gone, before PostNcDestroy; for the layer's own classes.
    virtual void WindowGone() {}

    // Creates the window over the given widget (null on the headless backend) with the given
    // screen rectangle, sends WM_CREATE and answers whether the window exists afterwards.
    bool CreateWith(GtkWidget* widget, Window* parent, Rect rect);
    // Records a new screen rectangle; sends WM_SIZE when the size changed and lays out the
    // children on the headless backend.
    void MoveTo(Rect rect, WPARAM size_kind);
    WPARAM SizeKind() const { return m_size_kind; }

private:
    friend class WindowAccess;

    std::shared_ptr<bool> m_alive;
    GtkWidget* m_widget = nullptr;
    Window* m_parent = nullptr;
    std::vector<Window*> m_children;
    Rect m_rect;
    WPARAM m_size_kind = SIZE_RESTORED;
    std::wstring m_text;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_accepts_files = false;
    bool m_needs_paint = false;
    bool m_destroying = false;
};

// Dispatches what the main loop has pending (posted messages, timers, window events) without
// waiting.
void PumpMessages();

}  // namespace ui
