#pragma once
// Result codes of the capture layer. They keep the shape of the codes the engine logs with
// "%x": 0 and other non-negative values are success, values with the top bit set are failures.

#include <cstdint>

namespace audio {

using Result = std::uint32_t;

inline constexpr Result ok = 0;
inline constexpr Result ok_false = 1;                        // success, but "no"
inline constexpr Result failure = 0x80004005;                // unspecified failure
inline constexpr Result invalid_argument = 0x80070057;
inline constexpr Result out_of_memory = 0x8007000e;
inline constexpr Result not_found = 0x80070490;              // no such device
inline constexpr Result no_service = 0x80040154;             // the sound server cannot be reached
inline constexpr Result not_initialized = 0x88890001;
inline constexpr Result already_initialized = 0x88890002;
inline constexpr Result wrong_endpoint_type = 0x88890003;
inline constexpr Result device_invalidated = 0x88890004;     // the stream failed or its device went
inline constexpr Result not_stopped = 0x88890005;
inline constexpr Result unsupported_format = 0x88890008;
inline constexpr Result service_not_running = 0x88890010;    // the sound server went away

inline constexpr bool succeeded(Result result) { return (result & 0x80000000u) == 0; }
inline constexpr bool failed(Result result) { return !succeeded(result); }

}  // namespace audio
