// Starts the audio libraries once for the whole engine suite, as the program does at start-up.
#include "engine/tasks/audio_engine.h"

#include <gtest/gtest.h>

namespace {

class AudioEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { start_audio_engine(); }
    void TearDown() override { stop_audio_engine(); }
};

[[maybe_unused]] ::testing::Environment* const audio_engine_environment =
    ::testing::AddGlobalTestEnvironment(new AudioEngineEnvironment);

}  // namespace
