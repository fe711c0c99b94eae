/*
 * Forwards each engine port call to the engine's task manager: state and last_task_stopped go
 * through its instance, every other call through its static functions, and nothing is kept here,
 * so each call reads the engine afresh.
 */
#include "app/controller/task_manager_port.h"

#include "engine/tasks/task_manager.h"

int task_manager_port::execute_command(const std::wstring& line) { return TaskManager::execute_command(line); }
int task_manager_port::state() { return TaskManager::instance().state(); }
double task_manager_port::progress() { return TaskManager::progress(); }
std::wstring task_manager_port::status_text() { return TaskManager::status_text(); }
double task_manager_port::play_position() { return TaskManager::play_position(); }
double task_manager_port::duration() { return TaskManager::duration(); }
WaveformPeaks task_manager_port::waveform() { return TaskManager::waveform(); }
bool task_manager_port::last_task_stopped() { return TaskManager::instance().last_task_stopped(); }
