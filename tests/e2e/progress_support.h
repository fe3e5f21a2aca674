// What the end-to-end tests of the progress line share: the forms of the
// line and of the summary, read part by part as the tests find them on the
// terminal, the games they feed, and the same run without a terminal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_run.h"

// Reads a text against the forms of the progress line's figures
// (platform/progress_text.h), part by part; Done() is whether every part
// matched and nothing is left.
class FormReader {
public:
    explicit FormReader(std::string_view text) : m_rest(text) {}

    FormReader& Text(std::string_view part) {
        m_bOk = m_bOk && m_rest.starts_with(part);
        if (m_bOk) m_rest.remove_prefix(part.size());
        return *this;
    }
    // Takes the part if it comes next.
    bool Maybe(std::string_view part) {
        if (!m_bOk || !m_rest.starts_with(part)) return false;
        m_rest.remove_prefix(part.size());
        return true;
    }
    // "512 B", "1.21 GB", "12.1 MB", "121 kB".
    FormReader& Size() { return Amount(false); }
    // "999 B/s", "9.2 MB/s", "92 MB/s".
    FormReader& Rate() { return Amount(true).Text("/s"); }
    // "1,234,567".
    FormReader& Count() {
        const std::size_t head = Digits();
        m_bOk = m_bOk && head >= 1 && head <= 3;
        while (m_bOk && m_rest.starts_with(',')) {
            m_rest.remove_prefix(1);
            m_bOk = Digits() == 3;
        }
        return *this;
    }
    FormReader& Games() {
        Count().Text(" game");
        Maybe("s");
        return *this;
    }
    // "12 of 1,234 games selected".
    FormReader& SelectedGames() {
        Count().Text(" of ").Count().Text(" game");
        Maybe("s");
        return Text(" selected");
    }
    // "987,654 positions", "1 position", "98.2 M positions".
    FormReader& Positions() {
        Count();
        if (Maybe(".")) {
            m_bOk = m_bOk && Digits() == 1;
            return Text(" M positions");
        }
        Text(" position");
        Maybe("s");
        return *this;
    }
    // "0:06", "1:02:03".
    FormReader& Time() {
        m_bOk = m_bOk && Digits() >= 1;
        Text(":");
        m_bOk = m_bOk && Digits() == 2;
        if (Maybe(":")) m_bOk = m_bOk && Digits() == 2;
        return *this;
    }
    bool Done() const { return m_bOk && m_rest.empty(); }

private:
    std::size_t Digits() {
        std::size_t n = 0;
        while (n < m_rest.size() && m_rest[n] >= '0' && m_rest[n] <= '9') ++n;
        m_rest.remove_prefix(n);
        return n;
    }
    bool Unit() {
        for (const char* unit : {" kB", " MB", " GB", " TB", " PB", " EB"})
            if (Maybe(unit)) return true;
        return false;
    }
    FormReader& Amount(bool rate) {
        if (!m_bOk) return *this;
        const std::size_t whole = Digits();
        if (Maybe(".")) {
            const std::size_t decimals = Digits();
            m_bOk = (rate ? whole == 1 && decimals == 1 : whole + decimals == 3 && decimals >= 1) && Unit();
        } else if (Maybe(" B")) {
            m_bOk = whole >= 1 && whole <= 3;
        } else {
            m_bOk = (rate ? whole >= 2 : whole == 3) && whole <= 3 && Unit();
        }
        return *this;
    }

    std::string_view m_rest;
    bool m_bOk = true;
};

// "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42
// elapsed"
inline bool IsLineOfAPipe(const std::string& line) {
    return FormReader(line)
        .Text("movetrace: ")
        .Size()
        .Text(", ")
        .Games()
        .Text(", ")
        .Positions()
        .Text(", ")
        .Rate()
        .Text(", ")
        .Time()
        .Text(" elapsed")
        .Done();
}

// "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions,
// 412 MB/s, 0:06 left", or "..., 0:02 elapsed" while the rate is not steady.
inline bool IsLineOfAFile(const std::string& line) {
    FormReader reader(line);
    reader.Text("movetrace: ").Size().Text(" of ").Size().Text(" (").Count().Text("%), ").Games().Text(", ");
    reader.Positions().Text(", ").Rate().Text(", ").Time();
    if (!reader.Maybe(" left")) reader.Text(" elapsed");
    return reader.Done();
}

// "movetrace: GAMES, POSITIONS in 0:42 (3.87 GB, 92 MB/s)" and the tail,
// with the counts given where they are not empty.
inline bool IsSummary(const std::string& line, const std::string& games, const std::string& positions,
                      const std::string& size, const std::string& tail) {
    FormReader reader(line);
    reader.Text("movetrace: ");
    games.empty() ? reader.Games() : reader.Text(games);
    reader.Text(", ");
    positions.empty() ? reader.Positions() : reader.Text(positions);
    reader.Text(" in ").Time().Text(" (");
    size.empty() ? reader.Size() : reader.Text(size);
    return reader.Text(", ").Rate().Text(")").Text(tail).Done();
}

// The figures of a progress line fitted to a terminal, by kind, in order:
// "amount" ("1.21 GB of 3.87 GB (31%)"), "percentage" ("31%"), "size"
// ("1.21 GB"), "games", "positions", "rate", "left" ("0:06 left"),
// "elapsed" ("0:42 elapsed"); "?" for a part that is no whole figure.
inline std::vector<std::string> FigureKinds(const std::string& line) {
    std::vector<std::string> kinds;
    std::string_view rest(line);
    if (!rest.starts_with("movetrace: ")) return {"?"};
    rest.remove_prefix(std::string_view("movetrace: ").size());
    while (true) {
        const std::size_t comma = rest.find(", ");
        const std::string_view part = rest.substr(0, comma);
        const auto is = [part](auto read) {
            FormReader reader(part);
            read(reader);
            return reader.Done();
        };
        if (is([](FormReader& r) { r.Size().Text(" of ").Size().Text(" (").Count().Text("%)"); }))
            kinds.push_back("amount");
        else if (is([](FormReader& r) { r.Count().Text("%"); }))
            kinds.push_back("percentage");
        else if (is([](FormReader& r) { r.Size(); }))
            kinds.push_back("size");
        else if (is([](FormReader& r) { r.Games(); }) || is([](FormReader& r) { r.SelectedGames(); }))
            kinds.push_back("games");
        else if (is([](FormReader& r) { r.Positions(); }))
            kinds.push_back("positions");
        else if (is([](FormReader& r) { r.Rate(); }))
            kinds.push_back("rate");
        else if (is([](FormReader& r) { r.Time().Text(" left"); }))
            kinds.push_back("left");
        else if (is([](FormReader& r) { r.Time().Text(" elapsed"); }))
            kinds.push_back("elapsed");
        else
            kinds.push_back("?");
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 2);
    }
    return kinds;
}

// Whether the figures of a fitted line are whole, in their order, and gave
// way in the order of the line's rule: the amounts to the percentage, then
// the positions, the rate, the games and the time, one after the other.
inline bool GaveWayInOrder(const std::vector<std::string>& kinds) {
    if (kinds.empty()) return false;
    const std::string& first = kinds.front();
    const std::vector<std::string> full = {"games", "positions", "rate", "time"};
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < kinds.size(); ++i)
        rest.push_back(kinds[i] == "left" || kinds[i] == "elapsed" ? "time" : kinds[i]);
    if (first == "amount") return rest == full;
    if (first != "percentage" && first != "size") return false;
    // What stays of the order positions, rate, games, time once some of it
    // is gone from its start, shown in the line's order.
    const std::vector<std::string> order = {"positions", "rate", "games", "time"};
    for (std::size_t gone = 0; gone <= order.size(); ++gone) {
        std::vector<std::string> stays;
        for (const std::string& kind : full)
            if (std::find(order.begin() + static_cast<std::ptrdiff_t>(gone), order.end(), kind) != order.end())
                stays.push_back(kind);
        if (stays == rest) return true;
    }
    return false;
}

inline const std::string kGame = ReadFile(std::string(MOVETRACE_SOURCE_DIR) + "/samples/opera.pgn") + "\n";
inline const std::string kCutShort = "[Event \"cut\"]\n\n1. e4 e5 2. Qz9 Nf6 1-0\n\n";
inline const std::string kNoHeaders = "1. d4 d5 *\n\n";

inline std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

inline std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
}

inline std::int64_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The same run without a terminal: the whole input at once through a pipe.
inline RunResult RunWithoutTerminal(const TerminalSetup& setup) {
    RunSetup plain;
    plain.stdinFromPipe = true;
    plain.stdinData = Joined(setup.feed);
    if (!setup.stdoutPath.empty()) plain.stdoutPath = setup.stdoutPath;
    return RunMovetrace(setup.args, plain);
}

// The rows of the screen without the empty one after the last line feed.
inline std::vector<std::string> Rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t from = 0;
    for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
        rows.push_back(screen.substr(from, end - from));
    if (from < screen.size()) rows.push_back(screen.substr(from));
    return rows;
}
