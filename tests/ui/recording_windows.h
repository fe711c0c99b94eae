#pragma once
// Windows that write every message they get into a shared log, for the window layer's tests.

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "support/frameless_hits.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Received {
    std::string window;
    unsigned message;
    ui::WPARAM wparam;
    ui::LPARAM lparam;
};

using MessageLog = std::vector<Received>;

// The messages of the log, as "name:code" in hexadecimal, leaving out those in skip.
std::vector<std::string> codes(const MessageLog& log, std::vector<unsigned> skip = {});

// Logs every message; a handler may answer in place of the default procedure.
template <class Base>
class Recording : public Base {
public:
    using Handler = std::function<std::optional<ui::LRESULT>(unsigned, ui::WPARAM, ui::LPARAM)>;

    template <class... Args>
    Recording(std::string name, MessageLog& log, Args&&... args)
        : Base(std::forward<Args>(args)...), m_name(std::move(name)), m_log(log)
    {
    }

    Handler handler;

protected:
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        m_log.push_back({m_name, message, wparam, lparam});
        if (handler) {
            if (const std::optional<ui::LRESULT> answer = handler(message, wparam, lparam))
                return *answer;
        }
        return this->DefWindowProc(message, wparam, lparam);
    }

private:
    std::string m_name;
    MessageLog& m_log;
};

using RecordingWindow = Recording<ui::Window>;
using RecordingFrame = Recording<ui::Frame>;
using RecordingDialog = Recording<ui::Dialog>;
