#pragma once
// An application object that records the message boxes the code under test asks for, instead
// of showing them; each answers OK.

#include "platform/ui/app.h"
#include "platform/ui/window_messages.h"

#include <string>
#include <vector>

class MessageRecorder : public ui::App {
public:
    int DoMessageBox(const std::wstring& prompt, unsigned, unsigned) override
    {
        prompts.push_back(prompt);
        return ui::IDOK;
    }
    std::vector<std::wstring> prompts;
};
