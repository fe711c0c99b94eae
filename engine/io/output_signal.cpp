/*
 * Fits an output signal to the file's purpose. A .m4r name caps the rate at 48000 Hz and the
 * channels at two. set_rate_and_channels rescales the announced length to the new rate and channel
 * count, and log_settled_signal notes when the writer settled on something other than what was
 * asked.
 */
#include "engine/io/output_signal.h"

#include "base/log.h"
#include "base/messages.h"

#include <strings.h>

#include <algorithm>

namespace {

constexpr unsigned ringtone_most_channels = 2;
constexpr double ringtone_highest_rate = 48000;

}  // namespace

bool names_a_ringtone(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // The extension counts only when the last dot follows the last slash, so "dir.m4r/song" is not
    // a ringtone, while "a/b.M4R" is one because case is ignored.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return strcasecmp(name.c_str() + dot, ".m4r") == 0;
}

void limit_to_purpose(sox_signalinfo_t& signal, const std::string& name)
{
    if (names_a_ringtone(name))
        set_rate_and_channels(signal, std::min(signal.rate, ringtone_highest_rate),
                              std::min(signal.channels, ringtone_most_channels));
}

void set_rate_and_channels(sox_signalinfo_t& signal, double rate, unsigned channels)
{
    // An unknown length (0), or a signal without a rate or a channel count, is left as it is.
    if (signal.length != 0 && signal.rate > 0 && signal.channels > 0) {
        // For example, 88200 stereo samples at 44100 Hz set to mono at 22050 Hz gives
        // 88200/2*1*22050/44100+0.5 = 22050.5, which becomes 22050.
        const double length = static_cast<double>(signal.length) / signal.channels * channels * rate / signal.rate + 0.5;
        // A result below 1, or one too large for 64 bits, becomes 0, that is an unknown length.
        signal.length = length >= 1 && length < 18446744073709551616.0 ? static_cast<sox_uint64_t>(length) : 0;
    }
    signal.rate = rate;
    signal.channels = channels;
}

void log_settled_signal(const std::string& name, const sox_signalinfo_t& asked, const sox_signalinfo_t& settled)
{
    if (asked.rate == settled.rate && asked.channels == settled.channels)
        return;
    write_log(narrow_message("'{1}' is written at {2}Hz {3} channels in place of {4}Hz {5} channels", name,
                             settled.rate, settled.channels, asked.rate, asked.channels));
}
