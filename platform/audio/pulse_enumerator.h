#pragma once
// Endpoints of a PulseAudio server: the capture endpoint is the default source, the render
// endpoint the default sink (captured through its monitor). Every role has the same defaults.

#include "platform/audio/audio_api.h"

#include <memory>

namespace audio {

Result create_pulse_enumerator(std::shared_ptr<DeviceEnumerator>& enumerator);

}  // namespace audio
