#pragma once
// The application object: start-up, the main loop while the main window exists, and the exit.
// One at a time; RunApplication drives it.

#include "platform/ui/window_ref.h"

#include <string>

typedef struct _GMainLoop GMainLoop;

namespace ui {

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // false ends the program at once (after ExitInstance).
    virtual bool InitInstance() { return true; }
    // Its answer is the program's exit code.
    virtual int ExitInstance() { return 0; }
    // Every MessageBox of the program arrives here; the default shows SystemMessageBox.
    virtual int DoMessageBox(const std::wstring& prompt, unsigned type, unsigned prompt_id);
    // Runs the main loop until the main window is destroyed or PostQuitMessage; at once
    // when there is no main window.
    virtual int Run();
    // Runs instead of the start-up when no display can be opened, after the message on
    // standard error (an application may log the failure there); its answer is the exit code.
    virtual int DisplayMissing() { return 1; }

    void SetMainWindow(Window* window);
    Window* GetMainWindow() const { return m_main.get(); }

    static App* Current();
    // Called by every window when it is destroyed; the main window ends the main loop.
    static void WindowDestroyed(Window& window);

private:
    friend void PostQuitMessage();

    WindowRef m_main;
    Window* m_main_pointer = nullptr;
    GMainLoop* m_loop = nullptr;
};

// Starts GTK (InitGtk), then InitInstance, Run when it succeeded, and ExitInstance; answers
// the exit code. Without a display: a message on standard error and DisplayMissing.
int RunApplication(App& app, int* argc, char*** argv);

// Ends the application's main loop.
void PostQuitMessage();

}  // namespace ui
