/*
 * Holds the application's life cycle on GLib's main loop. The last constructed App is the current
 * one. Run owns a GMainLoop that PostQuitMessage quits, and destroying the main window quits it as
 * well.
 */
#include "platform/ui/app.h"

#include "platform/ui/backend.h"
#include "platform/ui/message_box.h"

#include <glib.h>

#include <cstdio>

namespace ui {
namespace {

App* current_app = nullptr;

}  // namespace

App::App()
{
    current_app = this;
}

App::~App()
{
    // Cleared only when no later App has taken its place.
    if (current_app == this)
        current_app = nullptr;
}

App* App::Current()
{
    return current_app;
}

void App::SetMainWindow(Window* window)
{
    m_main = WindowRef(window);
    // The plain address lets WindowDestroyed recognise the main window by identity.
    m_main_pointer = window;
}

int App::DoMessageBox(const std::wstring& prompt, unsigned type, unsigned)
{
    return SystemMessageBox(GetMainWindow(), prompt, L"", type);
}

int App::Run()
{
    if (!GetMainWindow())
        return 0;
    m_loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_loop);
    g_main_loop_unref(m_loop);
    // Cleared so that a PostQuitMessage outside Run does nothing.
    m_loop = nullptr;
    return 0;
}

void App::WindowDestroyed(Window& window)
{
    if (current_app && current_app->m_main_pointer == &window) {
        // Cleared so that the loop is quit only once for this window.
        current_app->m_main_pointer = nullptr;
        PostQuitMessage();
    }
}

void PostQuitMessage()
{
    if (current_app && current_app->m_loop)
        g_main_loop_quit(current_app->m_loop);
}

int RunApplication(App& app, int* argc, char*** argv)
{
    if (!InitGtk(argc, argv)) {
        std::fputs("cannot open the display\n", stderr);
        return app.DisplayMissing();
    }
    if (app.InitInstance())
        app.Run();
    // ExitInstance runs whether or not InitInstance succeeded.
    return app.ExitInstance();
}

}  // namespace ui
