#pragma once

#include <utility>
#include <vector>

// One pair per slice of the analysed range: the largest sample value (never below 0) and the
// smallest (never above 0), scaled to -1..1. Empty means no waveform.
using WaveformPeaks = std::vector<std::pair<double, double>>;
