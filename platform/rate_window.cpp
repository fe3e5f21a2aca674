/*
 * Each Add appends a sample, drops those the window no longer needs and measures from the oldest
 * one left, so times and byte counts must not go down between calls.
 */
#include "platform/rate_window.h"

#include <algorithm>
#include <cmath>

// Gives the first Add a sample to measure from.
CRateWindow::CRateWindow() { m_samples.emplace_back(0.0, 0); }

RateReading CRateWindow::Add(double seconds, std::int64_t bytes) {
    m_samples.emplace_back(seconds, bytes);
    while (m_samples.size() > 2 && m_samples[1].first <= seconds - kWindow) m_samples.pop_front();
    const auto& [firstTime, firstBytes] = m_samples.front();
    const double span = seconds - firstTime;
    RateReading reading;
    if (span <= 0) return reading;
    reading.bytesPerSecond = static_cast<double>(bytes - firstBytes) / span;
    if (span < kSteadySpan || m_samples.size() < 3) return reading;

    // The sample nearest the middle, neither end.
    const double middle = firstTime + span / 2;
    auto split = m_samples.begin() + 1;
    for (auto at = split + 1; at + 1 != m_samples.end(); ++at)
        if (std::abs(at->first - middle) < std::abs(split->first - middle)) split = at;
    if (split->first <= firstTime || split->first >= seconds) return reading;
    const double early = static_cast<double>(split->second - firstBytes) / (split->first - firstTime);
    const double late = static_cast<double>(bytes - split->second) / (seconds - split->first);
    // Halves at 50 and 90 B/s are steady, as 90 is within twice 50; at 40 and 90 they are not.
    reading.steady = early > 0 && late > 0 && std::max(early, late) <= kSteadyFactor * std::min(early, late);
    return reading;
}
