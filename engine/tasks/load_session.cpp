#include "engine/tasks/load_session.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/tasks/engine_status.h"
#include "engine/command/file_name_rules.h"
#include "engine/io/input_facts.h"

#include <sox.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A block is read in pieces of at most 32 KiB: a long slice never needs a large buffer, and a
// piece is still in the cache when it is scanned.
constexpr std::uint64_t max_chunk_samples = (1u << 15) / sizeof(sox_sample_t);

struct FileCloser {
    void operator()(sox_format_t* file) const { sox_close(file); }
};
using SoxFile = std::unique_ptr<sox_format_t, FileCloser>;

// Widens the range [smallest, largest] to hold every sample. The scan is the analysis's own
// share of the work, so it is built for the processor's widest integer vectors too (not under
// ThreadSanitizer, which instruments the clones' resolver that runs before its run-time is up).
#if !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "sse4.1", "default")))
#endif
void widen_range(const sox_sample_t* samples, std::size_t count, sox_sample_t& largest, sox_sample_t& smallest)
{
    sox_sample_t high = largest, low = smallest;
    for (std::size_t k = 0; k < count; ++k) {
        high = std::max(high, samples[k]);
        low = std::min(low, samples[k]);
    }
    largest = high;
    smallest = low;
}

bool valid_arguments(double start, double length, std::uint32_t points)
{
    return std::isfinite(start) && std::isfinite(length) && length >= 0.0 && points > 0 &&
           points <= LoadSession::max_points;
}

void report(const std::wstring& message)
{
    write_log(message);
    set_status_text(message);
}

}  // namespace

LoadSession::LoadSession(FinishedCallback finished, const std::wstring& file_name, double start, double length,
                         std::uint32_t points)
    : m_finished(std::move(finished))
{
    m_thread.start([=, this] { run(file_name, start, length, points); });
}

LoadSession::~LoadSession()
{
    stop();
}

void LoadSession::stop()
{
    m_stop = true;
    m_thread.join_interrupting();
}

void LoadSession::run(const std::wstring& file_name, double start, double length, std::uint32_t points)
{
    try {
        analyse(file_name, start, length, points);
    } catch (const vl_error& error) {
        log_error(error);
        set_status_text(error.message());
    } catch (const std::exception& error) {
        report(narrow_to_wide(error.what()));
    } catch (...) {
        report(L"LoadSession::unknown error.");
    }
    if (m_finished)
        m_finished();
}

void LoadSession::analyse(const std::wstring& file_name, double start, double length, std::uint32_t points)
{
    set_status_text(L"success");
    if (!valid_arguments(start, length, points)) {
        report(catalog_message(L"Invalid analysis range or number of points: {1} {2} {3}", start, length, points));
        return;
    }
    const std::string name = checked_file_name(wide_to_narrow(file_name));
    // The file's length is what it holds: a WAV may hold less or more than it announces, and reads
    // end where its audio does, not in what the file holds after it.
    const SoxFile file(open_input(name.c_str(), nullptr, nullptr, nullptr).handle);
    if (!file) {
        if (m_stop) {  // the stop ended an open that waited for a writer
            set_status_text(L"skip");
            return;
        }
        report(catalog_text(L"Can't open ") + file_name);
        return;
    }
    const unsigned channels = file->signal.channels;
    if (channels == 0) {
        report(catalog_text(L"There is no channel's information : ") + file_name);
        return;
    }
    const double rate = file->signal.rate;
    // An ignored length (all ones) is as unknown as 0.
    const sox_uint64_t held = file->signal.length;
    const std::uint64_t announced = held == SOX_IGNORE_LENGTH ? 0 : held;
    const double duration = rate == 0.0 ? 0.0 : static_cast<double>(announced) / (channels * rate);
    m_duration = duration;

    start = std::clamp(start, 0.0, duration);
    if (length == 0.0 || length > duration - start)
        length = duration - start;
    const double step = length / points;

    auto position = static_cast<std::uint64_t>(channels * rate * start + 0.5);
    position -= position % channels;
    // Without a start there is nothing to seek, so a file whose format cannot seek is still analysed.
    if (position > 0) {
        if (sox_seek(file.get(), position, SOX_SEEK_SET) != SOX_SUCCESS)
            return;
        file->olength = position;   // sox_read caps every read at the length minus this count
    }

    auto block = static_cast<std::uint64_t>(step * rate * channels + 0.5);
    block -= block % channels;
    const std::uint64_t chunk = std::min(block, max_chunk_samples - max_chunk_samples % channels);
    std::vector<sox_sample_t> buffer(chunk);
    m_peaks.reserve(points + 1);

    for (std::uint64_t i = 0;; ++i) {
        sox_sample_t largest = 0;
        sox_sample_t smallest = 0;
        bool short_read = false;
        for (std::uint64_t remaining = block; remaining > 0 && !short_read;) {
            const std::size_t wanted = std::min(remaining, chunk);
            const std::size_t got = sox_read(file.get(), buffer.data(), wanted);
            widen_range(buffer.data(), got, largest, smallest);
            short_read = got < wanted;
            remaining -= wanted;
        }
        if (short_read || static_cast<double>(i) * step >= length) {
            // A stop may have ended a read that waited: that is a skip too.
            if (short_read && m_stop)
                set_status_text(L"skip");
            break;
        }
        if (m_stop) {
            set_status_text(L"skip");
            break;
        }
        m_progress = static_cast<double>(i) * step / length;
        constexpr double scale = 1.0 / 2147483648.0;
        m_peaks.emplace_back(largest * scale, smallest * scale);
    }
    m_progress = 1.0;
}
