#include "engine/io/vorbis_flac_speakers.h"

#include "engine/io/format_table.h"
#include "engine/speakers/speaker_mask.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <strings.h>

namespace {

using namespace speaker;

constexpr unsigned fewest_channels = 3;
constexpr unsigned most_channels = 8;

// The order of each channel count from three on.
const SpeakerLayout vorbis_orders[] = {
    {front_left, front_centre, front_right},
    {front_left, front_right, back_left, back_right},
    {front_left, front_centre, front_right, back_left, back_right},
    {front_left, front_centre, front_right, back_left, back_right, low_frequency},
    {front_left, front_centre, front_right, side_left, side_right, back_centre, low_frequency},
    {front_left, front_centre, front_right, side_left, side_right, back_left, back_right, low_frequency},
};
const SpeakerLayout flac_orders[] = {
    {front_left, front_right, front_centre},
    {front_left, front_right, back_left, back_right},
    {front_left, front_right, front_centre, back_left, back_right},
    {front_left, front_right, front_centre, low_frequency, back_left, back_right},
    {front_left, front_right, front_centre, low_frequency, back_centre, side_left, side_right},
    {front_left, front_right, front_centre, low_frequency, back_left, back_right, side_left, side_right},
};

constexpr std::string_view mask_comment = "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=";

// A mask written as hexadecimal with "0x" in front or as a decimal number.
std::optional<std::uint64_t> parse_mask(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t mask = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mask, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return mask;
}

// The value of the file's mask comment; comment names are compared without regard to case.
std::optional<std::string_view> mask_comment_value(sox_comments_t comments)
{
    for (; comments && *comments; ++comments) {
        const std::string_view comment = *comments;
        if (comment.size() >= mask_comment.size() &&
            strncasecmp(comment.data(), mask_comment.data(), mask_comment.size()) == 0)
            return comment.substr(mask_comment.size());
    }
    return std::nullopt;
}

}  // namespace

SpeakerLayout vorbis_flac_speakers(const sox_format_t* handle)
{
    const unsigned channels = handle->signal.channels;
    if (channels < fewest_channels || channels > most_channels)
        return {};
    if (handled_as_vorbis(handle))
        return vorbis_orders[channels - fewest_channels];
    if (!handled_as_flac(handle))
        return {};
    // A mask that cannot be used (not a number, or not one position for each channel) leaves
    // the channels in the format's own order, as FLAC's decoder hands them on.
    if (const std::optional<std::string_view> value = mask_comment_value(handle->oob.comments)) {
        const std::optional<std::uint64_t> mask = parse_mask(*value);
        if (SpeakerLayout layout = mask ? layout_of_mask(*mask, channels) : SpeakerLayout{}; !layout.empty())
            return layout;
    }
    return flac_orders[channels - fewest_channels];
}
