// The texts of the progress line and of the summary: every figure's form at
// the edges of its ranges, and the line's parts present or left out.
#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(ProgressLineText, Sizes) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.00 kB"},
        {1239, "1.23 kB"},
        {9999, "9.99 kB"},
        {10000, "10.0 kB"},
        {99999, "99.9 kB"},
        {100000, "100 kB"},
        {999999, "999 kB"},
        {1000000, "1.00 MB"},
        {1219999999, "1.21 GB"},
        {3870000000, "3.87 GB"},
        {12345678901234, "12.3 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(ProgressLineText, Rates) {
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {0, "0 B/s"},        {0.9, "0 B/s"},        {-5, "0 B/s"},        {std::nan(""), "0 B/s"},
        {999.9, "999 B/s"},  {1000, "1.0 kB/s"},    {9999, "9.9 kB/s"},   {10000, "10 kB/s"},
        {92.1e6, "92 MB/s"}, {412.9e6, "412 MB/s"}, {1.45e9, "1.4 GB/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRate(c.rate), c.text) << c.rate;
}

TEST(ProgressLineText, CountsPositionsAndTimes) {
    EXPECT_EQ(FormatCount(0), "0");
    EXPECT_EQ(FormatCount(999), "999");
    EXPECT_EQ(FormatCount(1000), "1,000");
    EXPECT_EQ(FormatCount(1234567), "1,234,567");
    EXPECT_EQ(FormatCount(123456789012), "123,456,789,012");

    EXPECT_EQ(FormatPositions(0), "0 positions");
    EXPECT_EQ(FormatPositions(1), "1 position");
    EXPECT_EQ(FormatPositions(999999), "999,999 positions");
    EXPECT_EQ(FormatPositions(1000000), "1.0 M positions");
    EXPECT_EQ(FormatPositions(98299999), "98.2 M positions");
    EXPECT_EQ(FormatPositions(1234567890), "1,234.5 M positions");

    EXPECT_EQ(FormatDuration(0), "0:00");
    EXPECT_EQ(FormatDuration(6), "0:06");
    EXPECT_EQ(FormatDuration(60), "1:00");
    EXPECT_EQ(FormatDuration(3599), "59:59");
    EXPECT_EQ(FormatDuration(3600), "1:00:00");
    EXPECT_EQ(FormatDuration(3723), "1:02:03");
    EXPECT_EQ(FormatDuration(360000), "100:00:00");
}

ProgressFigures Figures(std::int64_t bytes, std::int64_t games, std::int64_t positions, std::int64_t failed = 0,
                        std::int64_t cut = 0) {
    ProgressFigures figures;
    figures.bytes = bytes;
    figures.games = games;
    figures.positions = positions;
    figures.failedLoads = failed;
    figures.cutShort = cut;
    return figures;
}

TEST(ProgressLineText, TheLine) {
    const ProgressFigures figures = Figures(1210000000, 1234567, 98200000);
    EXPECT_EQ(ProgressText(figures, 3870000000, 450e6),
              "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 450 MB/s, 0:06 left");
    // A size not known in advance: no whole, no percentage, no time left.
    EXPECT_EQ(ProgressText(figures, std::nullopt, 412e6),
              "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s");
    // A file that grew while it was read has no known whole either.
    EXPECT_EQ(ProgressText(figures, 1000, 412e6), "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s");
    // Nothing read of late: no time left.
    EXPECT_EQ(ProgressText(figures, 3870000000, 0),
              "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 0 B/s");
    // 100% only once all is read; the time left rounded up.
    EXPECT_EQ(ProgressText(Figures(999, 1, 1), 1000, 2000),
              "movetrace: 999 B of 1.00 kB (99%), 1 game, 1 position, 2.0 kB/s, 0:01 left");
    EXPECT_EQ(ProgressText(Figures(1000, 0, 0), 1000, 2000),
              "movetrace: 1.00 kB of 1.00 kB (100%), 0 games, 0 positions, 2.0 kB/s, 0:00 left");
    EXPECT_EQ(ProgressText(Figures(0, 0, 0), 3870000000, 1e6),
              "movetrace: 0 B of 3.87 GB (0%), 0 games, 0 positions, 1.0 MB/s, 1:04:30 left");
}

TEST(ProgressLineText, TheSummary) {
    EXPECT_EQ(SummaryText(Figures(3870000000, 1234567, 98200000, 3, 12), 42.9),
              "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 90 MB/s); 3 games failed to load, "
              "12 cut short");
    EXPECT_EQ(SummaryText(Figures(3870000000, 1234567, 98200000), 42),
              "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 92 MB/s)");
    EXPECT_EQ(SummaryText(Figures(2500, 1, 34, 1, 0), 2),
              "movetrace: 1 game, 34 positions in 0:02 (2.50 kB, 1.2 kB/s); 1 game failed to load");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 0, 1), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 1 game cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 0, 12), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 12 games cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 1, 1), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 1 game failed to load, 1 cut short");
}

// A run that selects games: those selected (written, or failed to load) of
// those read.
TEST(ProgressLineText, TheGamesSelected) {
    ProgressFigures figures = Figures(1210000000, 12345, 980000, 2, 1);
    figures.selecting = true;
    figures.gamesRead = 1234567;
    EXPECT_EQ(ProgressText(figures, 3870000000, 450e6),
              "movetrace: 1.21 GB of 3.87 GB (31%), 12,347 of 1,234,567 games selected, 980,000 positions, 450 MB/s, "
              "0:06 left");
    EXPECT_EQ(SummaryText(figures, 42),
              "movetrace: 12,347 of 1,234,567 games selected, 980,000 positions in 0:42 (1.21 GB, 28 MB/s); 2 games "
              "failed to load, 1 cut short");
    figures = Figures(2500, 0, 0);
    figures.selecting = true;
    figures.gamesRead = 1;
    EXPECT_EQ(SummaryText(figures, 2), "movetrace: 0 of 1 game selected, 0 positions in 0:02 (2.50 kB, 1.2 kB/s)");
    figures.gamesRead = 0;
    EXPECT_EQ(ProgressText(figures, std::nullopt, 0), "movetrace: 2.50 kB, 0 of 0 games selected, 0 positions, 0 B/s");
}

TEST(ProgressLineText, FitsTheTerminal) {
    EXPECT_EQ(FitToWidth("abcdef", 0), "abcdef");  // width not known
    EXPECT_EQ(FitToWidth("abcdef", 7), "abcdef");
    EXPECT_EQ(FitToWidth("abcdef", 6), "abcde");  // the last column stays free
    EXPECT_EQ(FitToWidth("abcdef", 1), "");
}

}  // namespace
