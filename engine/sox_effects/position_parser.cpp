/*
 * Converts a position text to a frame count. A plain number with a trailing 's' counts frames
 * directly; anything else is read as a time of up to three colon-separated fields, with an
 * optional fraction and 't', then multiplied by the rate. Each digit step and the final count stay
 * below the signed 64-bit limit.
 */
#include "engine/sox_effects/position_parser.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t largest_count = std::numeric_limits<std::int64_t>::max();

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads one or more decimal digits into value; false when there are none or they overflow.
bool read_digits(std::string_view& text, std::uint64_t& value)
{
    if (text.empty() || !is_digit(text.front()))
        return false;
    value = 0;
    while (!text.empty() && is_digit(text.front())) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text.front() - '0');
        // Checks before multiplying, so value * 10 + digit never passes the limit; any 20-digit
        // number fails here.
        if (value > (largest_count - digit) / 10)
            return false;
        value = value * 10 + digit;
        text.remove_prefix(1);
    }
    return true;
}

std::optional<std::uint64_t> parse_frames(std::string_view digits)
{
    std::uint64_t frames = 0;
    if (!read_digits(digits, frames) || !digits.empty())
        return std::nullopt;
    return frames;
}

// "[[hh:]mm:]ss[.frac]" (the unit already taken off): whole seconds times the rate, plus the
// fraction times the rate rounded to the nearest frame.
std::optional<std::uint64_t> parse_time(std::string_view text, double rate)
{
    std::uint64_t seconds = 0;
    if (text.empty() || text.front() != '.') {
        for (int field = 0;; ++field) {
            std::uint64_t part = 0;
            if (!read_digits(text, part) || seconds > (largest_count - part) / 60)
                return std::nullopt;
            // Example: "1:30" gives 1, then 1 * 60 + 30 = 90 seconds, which is 4320000 frames at
            // 48000 Hz.
            seconds = seconds * (field == 0 ? 1 : 60) + part;
            // After three fields the loop stops, and a fourth ':' is left in the text, which then
            // fails.
            if (field == 2 || text.empty() || text.front() != ':')
                break;
            text.remove_prefix(1);
        }
    }
    double fraction = 0.0;
    if (!text.empty() && text.front() == '.') {
        const std::string_view digits = text.substr(1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        double scale = 0.1;
        for (const char c : digits) {
            fraction += (c - '0') * scale;
            scale /= 10.0;
        }
        text = {};
    }
    if (!text.empty())
        return std::nullopt;
    // Example: "1.5" at 44100 Hz gives 44100 + floor(22050 + 0.5) = 66150 frames.
    const double frames = std::floor(static_cast<double>(seconds) * rate) + std::floor(fraction * rate + 0.5);
    if (!std::isfinite(frames) || frames < 0.0 || frames >= static_cast<double>(largest_count))
        return std::nullopt;
    return static_cast<std::uint64_t>(frames);
}

}  // namespace

std::optional<std::uint64_t> parse_position(std::string_view text, double rate)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty() || !std::isfinite(rate) || rate <= 0.0)
        return std::nullopt;
    const char unit = text.back();
    // "100s" is 100 frames, while "1.5s" keeps its 's' and so fails as a time.
    if (unit == 's' && text.find_first_of(":.") == std::string_view::npos)
        return parse_frames(text.substr(0, text.size() - 1));
    return parse_time(unit == 't' ? text.substr(0, text.size() - 1) : text, rate);
}
