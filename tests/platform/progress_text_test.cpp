// The texts of the progress line and of the summary: every figure's form at
// the edges of its ranges, the line's parts present or left out, and how
// each text gives way, figure by figure, to the terminal's width.
#include "platform/progress_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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

constexpr RateReading kSteady450MBps{450e6, true};

TEST(ProgressLineText, TheLine) {
    const ProgressFigures figures = Figures(1210000000, 1234567, 98200000);
    EXPECT_EQ(ProgressText(figures, 3870000000, kSteady450MBps, 2.7),
              "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 450 MB/s, 0:06 left");
    // A size not known in advance: no whole, no percentage, and in place of
    // the time left the time of the run, rounded down.
    EXPECT_EQ(ProgressText(figures, std::nullopt, {412e6, true}, 42.9),
              "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed");
    // A file that grew while it was read has no known whole either.
    EXPECT_EQ(ProgressText(figures, 1000, {412e6, true}, 42.9),
              "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed");
    // A rate that is not steady, or below 1 B/s, tells no time left.
    EXPECT_EQ(ProgressText(figures, 3870000000, {450e6, false}, 3),
              "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 450 MB/s, 0:03 elapsed");
    EXPECT_EQ(ProgressText(figures, 3870000000, {0.5, true}, 75),
              "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 0 B/s, 1:15 elapsed");
    // 100% only once all is read; the time left rounded up.
    EXPECT_EQ(ProgressText(Figures(999, 1, 1), 1000, {2000, true}, 1),
              "movetrace: 999 B of 1.00 kB (99%), 1 game, 1 position, 2.0 kB/s, 0:01 left");
    EXPECT_EQ(ProgressText(Figures(1000, 0, 0), 1000, {2000, true}, 1),
              "movetrace: 1.00 kB of 1.00 kB (100%), 0 games, 0 positions, 2.0 kB/s, 0:00 left");
    EXPECT_EQ(ProgressText(Figures(0, 0, 0), 3870000000, {1e6, true}, 1),
              "movetrace: 0 B of 3.87 GB (0%), 0 games, 0 positions, 1.0 MB/s, 1:04:30 left");
    EXPECT_EQ(ProgressText(Figures(0, 0, 0), 3600000000000, {1, true}, 3700),
              "movetrace: 0 B of 3.60 TB (0%), 0 games, 0 positions, 1 B/s, 1000000000:00:00 left");
}

// Each form of a text at the widths where it just fits and just does not:
// `forms` in the order in which the text gives way, the last one where
// nothing fits.
template <typename Text>
void ExpectGivingWay(const std::vector<std::string>& forms, Text text) {
    EXPECT_EQ(text(0), forms.front());  // a width not known
    for (std::size_t i = 0; i + 1 < forms.size(); ++i) {
        const int width = static_cast<int>(forms[i].size());
        EXPECT_EQ(text(width + 1), forms[i]) << width + 1 << " columns";
        EXPECT_EQ(text(width), forms[i + 1]) << width << " columns";
    }
}

// The least useful figure gives way first; none is ever cut.
TEST(ProgressLineText, TheLineGivesWayFigureByFigure) {
    const ProgressFigures figures = Figures(1210000000, 1234567, 98200000);
    ExpectGivingWay(
        {
            "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 450 MB/s, 0:06 left",
            "movetrace: 31%, 1,234,567 games, 98.2 M positions, 450 MB/s, 0:06 left",
            "movetrace: 31%, 1,234,567 games, 450 MB/s, 0:06 left",
            "movetrace: 31%, 1,234,567 games, 0:06 left",
            "movetrace: 31%, 0:06 left",
            "movetrace: 31%",
            "",
        },
        [&](int columns) { return ProgressText(figures, 3870000000, kSteady450MBps, 2.7, columns); });
    ExpectGivingWay(
        {
            "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed",
            "movetrace: 1.21 GB, 1,234,567 games, 412 MB/s, 0:42 elapsed",
            "movetrace: 1.21 GB, 1,234,567 games, 0:42 elapsed",
            "movetrace: 1.21 GB, 0:42 elapsed",
            "movetrace: 1.21 GB",
            "",
        },
        [&](int columns) {
            return ProgressText(figures, std::nullopt, {412e6, true}, 42.9, columns);
        });
}

// On a terminal of 80 columns the line keeps the time, left or elapsed,
// whatever the figures: the largest of each, a selection, an hour's run.
TEST(ProgressLineText, At80ColumnsTheTimeStays) {
    ProgressFigures large = Figures(999999999999999, 999999999999, 999999999999, 999999999, 999999999);
    ProgressFigures selecting = large;
    selecting.selecting = true;
    selecting.gamesRead = 999999999999;
    for (const ProgressFigures& figures : {Figures(1210000000, 1234567, 98200000), large, selecting}) {
        for (const std::optional<std::int64_t> total :
             {std::optional<std::int64_t>(), std::optional(figures.bytes * 3)}) {
            const std::string line = ProgressText(figures, total, {1.5, true}, 359999, 80);
            EXPECT_LT(line.size(), 80u) << line;
            EXPECT_TRUE(line.ends_with(total ? " left" : " elapsed")) << line;
        }
    }
    EXPECT_EQ(ProgressText(Figures(1210000000, 1234567, 98200000), 3870000000, kSteady450MBps, 2.7, 80),
              "movetrace: 31%, 1,234,567 games, 98.2 M positions, 450 MB/s, 0:06 left");
    EXPECT_EQ(ProgressText(Figures(1210000000, 1234567, 98200000), std::nullopt, {412e6, true}, 42.9, 80),
              "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed");
}

TEST(ProgressLineText, TheSummary) {
    EXPECT_EQ(SummaryText(Figures(3870000000, 1234567, 98200000, 3, 12), 42.9),
              "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 90 MB/s); 3 games failed to load, "
              "12 cut short");
    EXPECT_EQ(SummaryText(Figures(3870000000, 1234567, 98200000), 42, 80),
              "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 92 MB/s)");
    EXPECT_EQ(SummaryText(Figures(2500, 1, 34, 1, 0), 2),
              "movetrace: 1 game, 34 positions in 0:02 (2.50 kB, 1.2 kB/s); 1 game failed to load");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 0, 1), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 1 game cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 0, 12), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 12 games cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 2, 1, 1, 1), 2),
              "movetrace: 2 games, 1 position in 0:02 (2.50 kB, 1.2 kB/s); 1 game failed to load, 1 cut short");
    // Each position once: the distinct positions kept in place of the lines.
    ProgressFigures figures = Figures(3870000000, 1234567, 98200000);
    figures.distinct = 61300000;
    EXPECT_EQ(SummaryText(figures, 42),
              "movetrace: 1,234,567 games, 61.3 M distinct positions in 0:42 (3.87 GB, 92 MB/s)");
    figures.distinct = 1;
    EXPECT_EQ(SummaryText(figures, 42), "movetrace: 1,234,567 games, 1 distinct position in 0:42 (3.87 GB, 92 MB/s)");
    figures.distinct = 0;
    EXPECT_EQ(SummaryText(figures, 42), "movetrace: 1,234,567 games, 0 distinct positions in 0:42 (3.87 GB, 92 MB/s)");
}

// A run that selects games: those selected (written, or failed to load) of
// those read.
TEST(ProgressLineText, TheGamesSelected) {
    ProgressFigures figures = Figures(1210000000, 12345, 980000, 2, 1);
    figures.selecting = true;
    figures.gamesRead = 1234567;
    EXPECT_EQ(ProgressText(figures, 3870000000, kSteady450MBps, 2),
              "movetrace: 1.21 GB of 3.87 GB (31%), 12,347 of 1,234,567 games selected, 980,000 positions, 450 MB/s, "
              "0:06 left");
    EXPECT_EQ(ProgressText(figures, 3870000000, kSteady450MBps, 2, 80),
              "movetrace: 31%, 12,347 of 1,234,567 games selected, 450 MB/s, 0:06 left");
    EXPECT_EQ(SummaryText(figures, 42),
              "movetrace: 12,347 of 1,234,567 games selected, 980,000 positions in 0:42 (1.21 GB, 28 MB/s); 2 games "
              "failed to load, 1 cut short");
    figures = Figures(2500, 0, 0);
    figures.selecting = true;
    figures.gamesRead = 1;
    EXPECT_EQ(SummaryText(figures, 2), "movetrace: 0 of 1 game selected, 0 positions in 0:02 (2.50 kB, 1.2 kB/s)");
    figures.gamesRead = 0;
    EXPECT_EQ(ProgressText(figures, std::nullopt, {}, 0),
              "movetrace: 2.50 kB, 0 of 0 games selected, 0 positions, 0 B/s, 0:00 elapsed");
}

// The summary keeps the games and those that failed or were cut short; the
// rest gives way, and where even that is too wide, it goes on more rows,
// broken between figures.
TEST(ProgressLineText, TheSummaryGivesWayFigureByFigure) {
    const ProgressFigures figures = Figures(3870000000, 1234567, 98200000, 3, 12);
    ExpectGivingWay(
        {
            "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 90 MB/s); 3 games failed to load, 12 cut "
            "short",
            "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB); 3 games failed to load, 12 cut short",
            "movetrace: 1,234,567 games, 98.2 M positions in 0:42; 3 games failed to load, 12 cut short",
            "movetrace: 1,234,567 games in 0:42; 3 games failed to load, 12 cut short",
            "movetrace: 1,234,567 games; 3 games failed to load, 12 cut short",
            "movetrace: 1,234,567 games;\n3 games failed to load, 12 cut short",
        },
        [&](int columns) { return SummaryText(figures, 42.9, columns); });
    EXPECT_EQ(SummaryText(figures, 42.9, 80),
              "movetrace: 1,234,567 games in 0:42; 3 games failed to load, 12 cut short");
    // The games that failed or were cut short on rows of their own, as many
    // as fit on each; one wider than a row stands alone.
    EXPECT_EQ(SummaryText(figures, 42.9, 36), "movetrace: 1,234,567 games;\n3 games failed to load,\n12 cut short");
    EXPECT_EQ(SummaryText(figures, 42.9, 10), "movetrace: 1,234,567 games;\n3 games failed to load,\n12 cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 801, 26402), 3.5, 20), "movetrace: 801 games");
    EXPECT_EQ(SummaryText(Figures(2500, 801, 26402, 0, 1), 3.5, 40), "movetrace: 801 games; 1 game cut short");
    EXPECT_EQ(SummaryText(Figures(2500, 801, 26402, 0, 1), 3.5, 30), "movetrace: 801 games;\n1 game cut short");
}

}  // namespace
