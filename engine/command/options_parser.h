#pragma once
// The grammar of the "play", "edit" and "record" commands: options for the task and for each
// file, the input files, the output file, then effects with their arguments.

#include "engine/command/options.h"

#include <memory>
#include <string>

// Parses one whole command, command word included, into the parameters of its task. Every
// refusal throws vl_error with the message to show. Changes SoX's verbosity, repeatable flag,
// random seed and buffer size as the command asks.
std::shared_ptr<TaskParameters> parse_task_parameters(const std::wstring& command);
