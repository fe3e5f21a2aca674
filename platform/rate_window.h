// CRateWindow: how fast the input is read of late, from the count of bytes
// read so far taken now and then (each time the progress line is drawn), and
// whether that rate is steady enough to tell a time left from.
//
// The rate is that of the last kWindow seconds: the bytes read since the
// newest sample at least that old, over the time since it. It is steady
// when the samples span at least kSteadySpan seconds and the bytes went in
// both halves of that span at rates within a factor of kSteadyFactor of each
// other (the halves split at the sample nearest the middle), neither of them
// nothing: a reader that stalls, or only now starts, or a run stopped for a
// while, has no steady rate, so no time left is told from a rate that does
// not hold.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "platform/progress_text.h"

class CRateWindow {
public:
    static constexpr double kWindow = 5.0;
    static constexpr double kSteadySpan = 2.0;
    static constexpr double kSteadyFactor = 2.0;

    // Begins with nothing read at 0 seconds.
    CRateWindow();

    // `bytes` read by `seconds` into the run (never less than at the sample
    // before): the reading of the rate with it.
    RateReading Add(double seconds, std::int64_t bytes);

private:
    std::deque<std::pair<double, std::int64_t>> m_samples;  // over the window, oldest first
};
