#pragma once
// A pointer to a window that knows when the window is gone. Internal to the window layer.

#include "platform/ui/window.h"

namespace ui {

class WindowAccess {
public:
    static std::weak_ptr<bool> Token(const Window& window) { return window.m_alive; }
    static void SetWidgetGone(Window& window) { window.m_widget = nullptr; }
    static void MoveTo(Window& window, Rect rect, WPARAM kind) { window.MoveTo(rect, kind); }
    static Rect StoredRect(const Window& window) { return window.m_rect; }
};

class WindowRef {
public:
    WindowRef() = default;
    WindowRef(Window* window) : m_window(window), m_alive(window ? WindowAccess::Token(*window) : std::weak_ptr<bool>()) {}
    Window* get() const { return m_alive.expired() ? nullptr : m_window; }

private:
    Window* m_window = nullptr;
    std::weak_ptr<bool> m_alive;
};

}  // namespace ui
