// The texts of the progress line (platform/progress_line.h) and of the line
// that sums a run up, each fitted to the terminal's width.
//
// The figures, in decimal units and rounded down, so that no figure shows
// more than was done:
//   sizes      "0 B" to "999 B", then three digits: "1.21 kB", "12.1 MB",
//              "121 GB" (kB, MB, GB, TB, PB, EB);
//   rates      "0 B/s" to "999 B/s", then "9.2 MB/s" below ten of a unit and
//              "92 MB/s", "412 MB/s" from ten on;
//   counts     in full, with a comma between thousands: "1,234,567";
//   positions  in full below a million ("987,654 positions"), then in
//              millions with one decimal ("98.2 M positions",
//              "1,234.5 M positions");
//   percentage whole, rounded down: 100% only once all is read;
//   times      m:ss below an hour, h:mm:ss from an hour on ("0:06",
//              "1:02:03"); the time left is rounded up, the time of the run
//              down.
// A count of one takes the singular ("1 game", "1 position").
//
// Fitting: a text never reaches the last column of a terminal of `columns`
// columns (where some terminals wrap), and no figure is ever cut: where the
// whole text is too wide, the least useful figures give way first, in a
// fixed order (ProgressText, SummaryText). 0 columns is a width not known:
// the whole text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a run has done so far.
struct ProgressFigures {
    std::int64_t bytes = 0;        // read from the input
    std::int64_t games = 0;        // whose lines were written
    std::int64_t positions = 0;    // lines written
    std::int64_t failedLoads = 0;  // games that failed to load
    std::int64_t cutShort = 0;     // games cut short at an invalid move
    // A run that selects games by their tags counts the games it read too,
    // and shows the games selected (written or failed to load) of them.
    bool selecting = false;
    std::int64_t gamesRead = 0;
    // A run that writes each position once (--unique) counts the distinct
    // positions it kept, and its summary shows them in place of the lines.
    std::optional<std::int64_t> distinct;

    bool operator==(const ProgressFigures&) const = default;
};

// How fast the input is read of late (platform/rate_window.h): the rate, and
// whether it is steady enough for a time left to mean something.
struct RateReading {
    double bytesPerSecond = 0;
    bool steady = false;

    bool operator==(const RateReading&) const = default;
};

std::string FormatCount(std::int64_t count);
std::string FormatSize(std::int64_t bytes);
std::string FormatRate(double bytesPerSecond);
std::string FormatPositions(std::int64_t positions);  // "98.2 M positions"
std::string FormatDuration(std::int64_t seconds);

// The progress line, `seconds` into the run:
//   "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions,
//   412 MB/s, 0:06 left"
// against a known whole, the time left only while the rate is steady (and
// at least 1 B/s), else the time of the run: "..., 412 MB/s, 0:42 elapsed".
// Without a whole (a pipe, or a file that grew while it was read):
//   "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42
//   elapsed".
// A run that selects games shows "12,345 of 1,234,567 games selected" in
// place of the games, here and in the summary.
// Where it is too wide, in this order: the amounts read and of the whole give
// way to the percentage alone ("movetrace: 31%, ..."), then the positions go,
// then the rate, then the games, then the time; the first figure (the
// percentage, or the amount read) always stays, and where even
// "movetrace: 31%" is too wide the text is empty.
std::string ProgressText(const ProgressFigures& figures, std::optional<std::int64_t> totalBytes,
                         const RateReading& rate, double seconds, int columns = 0);

// The summary:
//   "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 92 MB/s);
//   3 games failed to load, 12 cut short"
// ("61.3 M distinct positions" in place of the positions where the distinct
// ones are counted), the part after ";" only where there were such games ("; 1 game failed to
// load", "; 12 games cut short"). Where it is too wide, in this order: the
// rate goes ("(3.87 GB)"), then the size with its brackets, then the
// positions, then the time; the games and the games that failed or were cut
// short always stay. Where even that is too wide it goes on more rows: the
// games on the first ("movetrace: 801 games;"), the games that failed or
// were cut short on the rows after it, broken between those figures ("1 game
// failed to load,", "1 cut short") as many on a row as fit (one wider than a
// row stands alone); the rows are joined by "\n".
std::string SummaryText(const ProgressFigures& figures, double seconds, int columns = 0);
