// The rate of reading and whether it is steady, from synthetic samples taken
// four times a second, as the progress line takes them: no clock is asked.
#include "platform/rate_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace {

constexpr double kStep = 0.25;

// Feeds the window the bytes that `read` gives for each moment from one step
// after `from` up to `to`, and returns the last reading; `steadyAt`, where
// given, gets the first moment whose reading is steady, and `unsteadyAt` the
// first that is not.
RateReading Feed(CRateWindow& window, double from, double to, const std::function<std::int64_t(double)>& read,
                 std::optional<double>* steadyAt = nullptr, std::optional<double>* unsteadyAt = nullptr) {
    RateReading reading;
    for (double t = from + kStep; t <= to + 1e-9; t += kStep) {
        reading = window.Add(t, read(t));
        if (steadyAt != nullptr && reading.steady && !*steadyAt) *steadyAt = t;
        if (unsteadyAt != nullptr && !reading.steady && !*unsteadyAt) *unsteadyAt = t;
    }
    return reading;
}

std::int64_t OneMegabytePerSecond(double t) { return static_cast<std::int64_t>(t * 1e6); }

TEST(RateWindow, ASteadyRateIsSteadyOnceItHasLastedTwoSeconds) {
    CRateWindow window;
    std::optional<double> steadyAt, unsteadyAfter;
    RateReading reading = Feed(window, 0, 1.75, OneMegabytePerSecond, &steadyAt);
    EXPECT_DOUBLE_EQ(reading.bytesPerSecond, 1e6);
    EXPECT_FALSE(steadyAt) << *steadyAt;
    reading = Feed(window, 1.75, 60, OneMegabytePerSecond, &steadyAt, &unsteadyAfter);
    EXPECT_EQ(steadyAt, 2.0);
    EXPECT_FALSE(unsteadyAfter) << *unsteadyAfter;
    EXPECT_DOUBLE_EQ(reading.bytesPerSecond, 1e6);
}

// A reader that stops taking the output holds the run up: the rate falls
// and, within a second and a half, is no longer steady, and stays so while
// nothing is read; it is steady again once reading has gone on evenly for a
// while.
TEST(RateWindow, AStallIsNoSteadyRate) {
    CRateWindow window;
    const auto stallAt10 = [](double t) { return OneMegabytePerSecond(t < 10 ? t : 10); };
    Feed(window, 0, 10, stallAt10);
    std::optional<double> unsteadyAt, steadyAgain;
    Feed(window, 10, 11.5, stallAt10, nullptr, &unsteadyAt);
    ASSERT_TRUE(unsteadyAt);
    const RateReading reading = Feed(window, 11.5, 600, stallAt10, &steadyAgain);
    EXPECT_FALSE(steadyAgain) << *steadyAgain;
    EXPECT_EQ(reading.bytesPerSecond, 0);

    const auto resumeAt600 = [](double t) { return OneMegabytePerSecond(10 + (t - 600) / 10); };
    std::optional<double> steadyAt;
    const RateReading resumed = Feed(window, 600, 620, resumeAt600, &steadyAt);
    ASSERT_TRUE(steadyAt);
    EXPECT_GT(*steadyAt, 602);
    EXPECT_LE(*steadyAt, 606);
    EXPECT_DOUBLE_EQ(resumed.bytesPerSecond, 1e5);
}

// What is no steady rate: an input that only now starts to come, a rate
// that triples, bursts far apart, a run that was stopped for a minute.
TEST(RateWindow, NoSteadyRateFromAStartAJumpBurstsOrAStop) {
    {
        CRateWindow window;
        const auto startAt3 = [](double t) { return OneMegabytePerSecond(t < 3 ? 0 : t - 3); };
        std::optional<double> steadyAt;
        Feed(window, 0, 20, startAt3, &steadyAt);
        ASSERT_TRUE(steadyAt);
        // Once the bytes of the window's older half came at half the rate
        // of its newer half.
        EXPECT_EQ(*steadyAt, 6.75);
    }
    {
        CRateWindow window;
        const auto tripleAt10 = [](double t) { return OneMegabytePerSecond(t < 10 ? t : 10 + 3 * (t - 10)); };
        Feed(window, 0, 10, tripleAt10);
        std::optional<double> unsteadyAt, steadyAt;
        Feed(window, 10, 13, tripleAt10, nullptr, &unsteadyAt);
        ASSERT_TRUE(unsteadyAt);
        const RateReading reading = Feed(window, 13, 30, tripleAt10, &steadyAt);
        ASSERT_TRUE(steadyAt);
        EXPECT_DOUBLE_EQ(reading.bytesPerSecond, 3e6);
    }
    {
        // A megabyte every ten seconds.
        CRateWindow window;
        std::optional<double> steadyAt;
        Feed(
            window, 0, 120, [](double t) { return static_cast<std::int64_t>(t / 10) * 1000000; }, &steadyAt);
        EXPECT_FALSE(steadyAt) << *steadyAt;
    }
    {
        // Stopped after 10 s, for a minute (no samples), then going on.
        CRateWindow window;
        Feed(window, 0, 10, OneMegabytePerSecond);
        EXPECT_FALSE(window.Add(70, 10250000).steady);
    }
}

// Uneven samples within a factor of two of each other are steady.
TEST(RateWindow, UnevenReadsAtAnEvenRateAreSteady) {
    CRateWindow window;
    std::int64_t bytes = 0;
    int step = 0;
    std::optional<double> steadyAt, unsteadyAfter;
    const auto uneven = [&](double) { return bytes += (++step % 2 == 0 ? 325000 : 175000); };
    Feed(window, 0, 3, uneven, &steadyAt);
    ASSERT_TRUE(steadyAt);
    const RateReading reading = Feed(window, 3, 30, uneven, nullptr, &unsteadyAfter);
    EXPECT_FALSE(unsteadyAfter) << *unsteadyAfter;
    EXPECT_NEAR(reading.bytesPerSecond, 1e6, 1e5);
}

}  // namespace
