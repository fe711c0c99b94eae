#pragma once
// A private D-Bus session bus with a recording file manager on it: a dbus-daemon of its own
// (no service activation, so nothing else starts behind the test's back) whose address
// DBUS_SESSION_BUS_ADDRESS holds while the object lives, and a service of this process that
// owns org.freedesktop.FileManager1 and answers ShowItems, keeping every URI it was asked to
// show. The daemon is stopped by its process id.

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class FileManagerBus {
public:
    FileManagerBus();
    ~FileManagerBus();
    FileManagerBus(const FileManagerBus&) = delete;
    FileManagerBus& operator=(const FileManagerBus&) = delete;

    // True once the bus runs and the file manager owns its name.
    bool ready() const { return m_ready; }
    // Every URI that ShowItems was asked to show, in order.
    std::vector<std::string> shown_items() const;
    // Waits until the URI was asked to be shown; false when that has not happened within a minute.
    bool wait_for_shown(const std::string& uri) const;

private:
    struct Service;
    TempFolder m_folder;
    ScopedEnv m_address;
    pid_t m_daemon = -1;
    std::unique_ptr<Service> m_service;
    bool m_ready = false;
};
