/*
 * Turns the counts of a run into one line of text that fits the terminal, and into a summary that
 * may take several rows. The Format functions each make one figure, sizes and rates through
 * InUnits, and Plural and Games add the nouns. ProgressText and SummaryText build their fullest
 * text first, test it with Fits, and go on to shorter ones until one passes. Nothing is kept
 * between calls, so the same arguments give the same text.
 */
#include "platform/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
constexpr const char* kPrefix = "movetrace: ";

// The amount in the largest decimal unit of which it holds one, with
// `decimals` digits after the point (rounded down) as the whole part asks.
template <typename Decimals>
std::string InUnits(std::int64_t amount, const char* suffix, Decimals decimals) {
    // Neither caller passes a negative amount: FormatSize and FormatRate both bring it to 0 first.
    if (amount < 1000) return std::to_string(amount) + " B" + suffix;
    std::int64_t scale = 1000;
    int unit = 0;
    // Stops at the last unit, where scale is 10^18; another step would overflow 64 bits. For
    // 12,100,000 it runs once: 12,100 thousands are too many, so scale becomes 1,000,000 and the
    // unit MB.
    while (unit + 1 < static_cast<int>(std::size(kUnits)) && amount / scale >= 1000) {
        scale *= 1000;
        ++unit;
    }
    const std::int64_t whole = amount / scale;
    const int digits = decimals(whole);
    char text[64];
    if (digits == 0) {
        std::snprintf(text, sizeof text, "%lld %s%s", static_cast<long long>(whole), kUnits[unit], suffix);
    } else {
        // The remainder over a tenth or a hundredth of the unit gives the decimals, cut and not
        // rounded: 1,219,000 leaves 219,000, and 219,000 / 10,000 is 21, so "1.21 MB". The padded
        // width keeps leading zeros: 1,050,000 is "1.05 MB", not "1.5 MB".
        const std::int64_t step = digits == 1 ? scale / 10 : scale / 100;
        std::snprintf(text, sizeof text, "%lld.%0*lld %s%s", static_cast<long long>(whole), digits,
                      static_cast<long long>(amount % scale / step), kUnits[unit], suffix);
    }
    return text;
}

// The count only picks singular or plural; the figure is the text shown, so Games can pass "12 of
// 1,234" and let the games read decide the noun.
std::string Plural(std::int64_t count, const std::string& figure, const char* noun) {
    return figure + " " + noun + (count == 1 ? "" : "s");
}

// "1,234 games", or "12 of 1,234 games selected".
std::string Games(const ProgressFigures& figures) {
    if (!figures.selecting) return Plural(figures.games, FormatCount(figures.games), "game");
    const std::int64_t selected = figures.games + figures.failedLoads;
    return Plural(figures.gamesRead, FormatCount(selected) + " of " + FormatCount(figures.gamesRead), "game") +
           " selected";
}

// Whether a text fits on a terminal of `columns` columns, its last one free.
bool Fits(const std::string& text, int columns) {
    // On 80 columns, 79 characters fit and 80 do not. Bytes can stand for columns because the
    // texts are plain ASCII.
    return columns <= 0 || text.size() < static_cast<std::size_t>(columns);
}

// The figures of a line, each empty where it is left out, joined by ", ".
std::string Joined(const std::vector<std::string>& figures) {
    std::string text = kPrefix;
    bool first = true;
    for (const std::string& figure : figures) {
        // Skipped before the separator is added, so a figure left out leaves no stray comma.
        if (figure.empty()) continue;
        if (!first) text += ", ";
        text += figure;
        first = false;
    }
    return text;
}

}  // namespace

std::string FormatCount(std::int64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three:
        // in 1234567 at i = 1 (six) and i = 4 (three). Comparing with first keeps a comma from
        // leading the number or following a minus sign.
        if (i > first && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string FormatSize(std::int64_t bytes) {
    return InUnits(std::max<std::int64_t>(bytes, 0), "", [](std::int64_t whole) {
        return whole < 10 ? 2 : whole < 100 ? 1 : 0;
    });
}

// The range is tested before the cast, which is undefined for a double that does not fit. NaN
// fails the first comparison and infinity the second, so both give 0.
std::string FormatRate(double bytesPerSecond) {
    // Below 1 B/s, and for what is no rate, 0.
    const std::int64_t rate =
        bytesPerSecond >= 1 && bytesPerSecond < 9e18 ? static_cast<std::int64_t>(bytesPerSecond) : 0;
    return InUnits(rate, "/s", [](std::int64_t whole) { return whole < 10 ? 1 : 0; });
}

std::string FormatPositions(std::int64_t positions) {
    if (positions < 1000000) return Plural(positions, FormatCount(positions), "position");
    // The decimal is cut: 98,765,432 leaves 765,432, which holds 7 whole hundred thousands, so
    // "98.7 M".
    return FormatCount(positions / 1000000) + "." + std::to_string(positions % 1000000 / 100000) + " M positions";
}

std::string FormatDuration(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[48];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string ProgressText(const ProgressFigures& figures, std::optional<std::int64_t> totalBytes,
                         const RateReading& rate, double seconds, int columns) {
    // 0: no known whole, also for a file that grew while it was read.
    std::int64_t total = totalBytes.value_or(0);
    // Dropping the whole leaves out the percentage and the time left, and keeps the bytes left
    // from going negative.
    if (figures.bytes > total) total = 0;
    // This is also the order in which Joined writes the figures.
    enum { kAmount, kGames, kPositions, kRate, kTime, kFigures };
    std::vector<std::string> parts(kFigures);
    std::string percentage;
    parts[kAmount] = FormatSize(figures.bytes);
    if (total > 0) {
        // Only an exact match gives 100. The quotient of doubles can round up to 100 when a few
        // bytes of a huge input are missing, hence the cap at 99; multiplying as doubles also
        // avoids an integer overflow.
        const std::int64_t percent =
            figures.bytes == total
                ? 100
                : std::min<std::int64_t>(99, static_cast<std::int64_t>(100.0 * static_cast<double>(figures.bytes) /
                                                                       static_cast<double>(total)));
        percentage = std::to_string(percent) + "%";
        parts[kAmount] += " of " + FormatSize(total) + " (" + percentage + ")";
    }
    parts[kGames] = Games(figures);
    parts[kPositions] = FormatPositions(figures.positions);
    parts[kRate] = FormatRate(rate.bytesPerSecond);
    if (total > 0 && rate.steady && rate.bytesPerSecond >= 1) {
        // Rounded up, so that 950 bytes at 100 B/s (9.5 s) show "0:10 left". The rate is at least
        // 1 here, so the division is never by zero.
        const double left = std::ceil(static_cast<double>(total - figures.bytes) / rate.bytesPerSecond);
        parts[kTime] = FormatDuration(left < 9e18 ? static_cast<std::int64_t>(left) : 0) + " left";
    } else {
        parts[kTime] = FormatDuration(static_cast<std::int64_t>(std::max(seconds, 0.0))) + " elapsed";
    }

    std::string text = Joined(parts);
    if (Fits(text, columns)) return text;
    if (!percentage.empty()) {
        parts[kAmount] = percentage;
        if (text = Joined(parts); Fits(text, columns)) return text;
    }
    // The drops add up: each pass clears one more figure and tries the line again.
    for (const int drop : {kPositions, kRate, kGames, kTime}) {
        parts[static_cast<std::size_t>(drop)].clear();
        if (text = Joined(parts); Fits(text, columns)) return text;
    }
    return "";
}

std::string SummaryText(const ProgressFigures& figures, double seconds, int columns) {
    seconds = std::max(seconds, 0.0);
    const std::string games = Games(figures);
    // Each position once: those are the distinct ones ("1.9 M distinct positions").
    std::string positions = FormatPositions(figures.distinct.value_or(figures.positions));
    // The noun is the last word in both forms of FormatPositions, so the last space marks where to
    // insert. Text added after the noun there would put the word in the wrong place.
    if (figures.distinct) positions.insert(positions.rfind(' ') + 1, "distinct ");
    const std::string time = FormatDuration(static_cast<std::int64_t>(seconds));
    const std::string size = FormatSize(figures.bytes);
    // The mean over the whole run, unlike the recent rate of the progress line; a run of no time
    // gets 0 instead of a division by zero.
    const std::string rate = FormatRate(seconds > 0 ? static_cast<double>(figures.bytes) / seconds : 0);
    // The games that failed or were cut short, as figures of their own.
    std::vector<std::string> losses;
    if (figures.failedLoads > 0) {
        losses.push_back(Plural(figures.failedLoads, FormatCount(figures.failedLoads), "game") + " failed to load");
        if (figures.cutShort > 0) losses.push_back(FormatCount(figures.cutShort) + " cut short");
    } else if (figures.cutShort > 0) {
        losses.push_back(Plural(figures.cutShort, FormatCount(figures.cutShort), "game") + " cut short");
    }
    std::string tail;
    for (const std::string& loss : losses) tail += (tail.empty() ? "; " : ", ") + loss;

    const std::string forms[] = {
        kPrefix + games + ", " + positions + " in " + time + " (" + size + ", " + rate + ")" + tail,
        kPrefix + games + ", " + positions + " in " + time + " (" + size + ")" + tail,
        kPrefix + games + ", " + positions + " in " + time + tail,
        kPrefix + games + " in " + time + tail,
        kPrefix + games + tail,
    };
    for (const std::string& form : forms)
        if (Fits(form, columns)) return form;

    // The games on a row, and the games lost on rows of their own, as many
    // as fit on each.
    std::string text = kPrefix + games + (losses.empty() ? "" : ";"), row;
    for (std::size_t i = 0; i < losses.size(); ++i) {
        // The comma joins the piece before the width is tested, so it cannot reach the last
        // column.
        const std::string piece = losses[i] + (i + 1 < losses.size() ? "," : "");
        // An empty row takes its piece untested, so no blank row is written before a piece that is
        // too wide.
        if (!row.empty() && !Fits(row + " " + piece, columns)) {
            text += "\n" + row;
            row.clear();
        }
        row += (row.empty() ? "" : " ") + piece;
    }
    // The loop writes a row only when the next piece does not fit, so the last row is still
    // waiting here.
    return row.empty() ? text : text + "\n" + row;
}
