#include "app/frame/app_view_app.h"

#include "app/boxes/message_box_frame.h"
#include "app/frame/main_frame.h"
#include "app/frame/start_up.h"
#include "app/settings/settings_failure.h"
#include "app/settings/settings_manager.h"
#include "base/guarded.h"
#include "base/log.h"
#include "base/stop_signals.h"
#include "base/text_convert.h"
#include "platform/crash/crash_handler.h"
#include "platform/shell/folders.h"
#include "platform/shell/instance_lock.h"
#include "platform/ui/backend.h"
#include "platform/ui/message_box.h"

#include <glib-unix.h>
#include <sys/utsname.h>

#include <filesystem>
#include <locale>
#include <stdexcept>

namespace {

// The name of the lock that every running program holds; a second one starts all the same.
constexpr wchar_t instance_lock_name[] = L"SNIBBET-FC1A61EB-4C75-44A4-BDB3-FAD8BAFC5938";
// The title of the program's message boxes.
constexpr wchar_t application_name[] = L"Veltrano Rud";

// Creates the folder with its missing parents unless something of that name exists.
void ensure_folder(const std::wstring& folder)
{
    std::error_code error;
    if (std::filesystem::exists(wide_to_narrow(folder), error))
        return;
    if (!create_private_folder(folder))
        throw std::runtime_error("cannot create the folder " + wide_to_narrow(folder));
}

// A stop signal while the program runs, also inside a box's loop: the engine's work stops (a
// running export leaves no temporary file), then the program ends by the signal. Settings are
// not saved by a signal.
gboolean on_stop_request(int, GIOCondition, void* app)
{
    static_cast<CAppViewApp*>(app)->Stop();
    return G_SOURCE_REMOVE;
}

}  // namespace

CAppViewApp::CAppViewApp(int* argc, char*** argv) : m_argc(argc), m_argv(argv) {}

CAppViewApp::~CAppViewApp() = default;

bool CAppViewApp::InitInstance()
{
    // From here on a stop signal is acted on in every loop, the boxes' too.
    if (stop_signals::descriptor() >= 0)
        g_unix_fd_add(stop_signals::descriptor(), G_IO_IN, on_stop_request, this);
    try {
        StartUp();
        m_started = true;
    } catch (const std::exception& error) {
        log_handler_exception(L"Main::InitInstance()", error);
        ui::MessageBox(L"Something went wrong!", ui::MB_OK);
    }
    // Without a main window the main loop ends at once.
    return true;
}

void CAppViewApp::StartUp()
{
    const std::wstring data = data_folder();
    m_crash_handler = std::make_unique<crash::CrashHandler>(data);
    ensure_folder(data + L"/config");
    // An instance that runs beside another continues that one's log, which its crash report
    // would send. The log begins in the lock's turn, so that a first instance has emptied it
    // before one started beside it writes there. A start whose turn does not come within a
    // few seconds (another start stalled in its turn) continues the log as one beside others.
    m_instance_lock = std::make_unique<shell::InstanceLock>(instance_lock_name, [&data](bool first) {
        configure_logging(data + L"/log.txt", first ? log_start::new_log : log_start::continued);
    });
    // A stop signal ends the wait for the turn; the start ends here, before its log began.
    if (stop_signals::requested() != 0)
        Stop();
    utsname kernel{};
    if (uname(&kernel) == 0) {
        write_log(kernel_version_line(kernel));
        write_log(std::wstring(L"Veltrano ") + program_name + L" Version: " + program_version + L" ");
    }
    install_program_locale(program_folder());
    if (!ui::UsesGtk())
        throw std::runtime_error("cannot open the display");

    std::vector<std::wstring> arguments;
    for (int i = 1; i < *m_argc; ++i)
        arguments.push_back(narrow_to_wide((*m_argv)[i]));
    main_settings::instance().load(data.c_str(), arguments);

    m_frame = std::make_unique<CMainFrame>();
    if (!m_frame->Create())
        throw std::runtime_error("the main window cannot be created");
    SetMainWindow(m_frame.get());
    m_frame->ShowWindow(ui::SW_SHOW);
}

void CAppViewApp::Stop()
{
    write_log(L"Stopped by signal " + std::to_wstring(stop_signals::requested()));
    if (m_frame)
        guarded(L"CAppViewApp::Stop()", [this] { m_frame->StopEngine(); });
    stop_signals::end_by_request();
}

int CAppViewApp::ExitInstance()
{
    // The controller goes with the frame: the engine's work stops and its timers end.
    m_frame.reset();
    try {
        // Settings of a start that failed half-way never replace the user's files. A failed
        // save is logged with its reason and shown; the shut-down goes on.
        if (m_started)
            save_settings_or_tell_user(main_settings::instance());
        std::locale::global(std::locale::classic());
        write_log(std::wstring(L"Veltrano ") + program_name + L": Closed. ");
        m_crash_handler.reset();
    } catch (const std::exception& error) {
        write_log(narrow_to_wide(error.what()));
    }
    return ui::App::ExitInstance();
}

int CAppViewApp::DisplayMissing()
{
    InitInstance();
    ExitInstance();
    return 1;
}

int CAppViewApp::DoMessageBox(const std::wstring& prompt, unsigned type, unsigned)
{
    type = with_default_icon(type);
    // Without a display the text goes to the log.
    if (!ui::UsesGtk())
        return ui::SystemMessageBox(nullptr, prompt, application_name, type);
    // Owned by the innermost running box, else by the main window.
    return show_message_box(nullptr, prompt, application_name, type);
}
