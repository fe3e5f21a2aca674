#include "pgn/game.h"

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "pgn/variant.h"
#include "text/ascii.h"

namespace {

struct RosterTag {
    const char* name;
    const char* value;
};

constexpr RosterTag kRoster[] = {
    {"Event", "?"}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
    {"White", "?"}, {"Black", "?"}, {"Result", "*"},
};

// One of 64 bits by the length and the first letter, either case, of a
// name.
constexpr std::uint64_t NameBit(std::string_view name) {
    const unsigned first = name.empty() ? 0u : static_cast<unsigned char>(ToLowerAscii(name[0]));
    return std::uint64_t{1} << ((name.size() * 7 + first) & 63);
}

std::string Folded(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

}  // namespace

CGame::CGame() {
    for (const RosterTag& tag : kRoster) SetTag(tag.name, tag.value);
    m_nRosterGiven = 0;
}

namespace {

constexpr std::uint64_t kRosterNameBits = [] {
    std::uint64_t bits = 0;
    for (const RosterTag& tag : kRoster) bits |= NameBit(tag.name);
    return bits;
}();

}  // namespace

// The roster stays first and keeps its spelling: only its values go back to
// the defaults. The strings of the other tags are kept as spares.
void CGame::Reset() {
    constexpr std::size_t kRosterSize = std::size(kRoster);
    while (m_astrTagNames.size() > kRosterSize) {
        for (std::vector<std::string>* strings : {&m_astrTagNames, &m_astrTagValues}) {
            std::string& last = strings->back();
            if (m_astrSpare.size() < kMaxSpare && last.capacity() <= kMaxSpareCapacity)
                m_astrSpare.push_back(std::move(last));
            strings->pop_back();
        }
    }
    m_tagIndex.clear();
    m_nNameBits = kRosterNameBits;
    m_nNextTag = 0;
    for (std::size_t i = 0; i < kRosterSize; ++i) m_astrTagValues[i] = kRoster[i].value;
    m_nRosterGiven = 0;
    m_strMovetextResult.clear();
    m_bCutShort = false;
    m_bStartRead = false;
    m_root.DeleteChildren();
    m_nodePool.Reset();
    m_lines.Clear();
}

void CGame::ReleaseStorage() {
    Reset();
    m_nodePool.Clear();
    m_lines.ReleaseStorage();
    std::vector<std::string>().swap(m_astrSpare);
    std::string().swap(m_strMovetextResult);
}

std::string CGame::TakeSpare() {
    if (m_astrSpare.empty()) return std::string();
    std::string spare = std::move(m_astrSpare.back());
    m_astrSpare.pop_back();
    spare.clear();
    return spare;
}

int CGame::FindTag(const std::string& name) const {
    if ((m_nNameBits & NameBit(name)) == 0) return -1;
    if (!m_tagIndex.empty()) {
        const auto it = m_tagIndex.find(Folded(name));
        return it == m_tagIndex.end() ? -1 : it->second;
    }
    for (std::size_t i = 0; i < m_astrTagNames.size(); ++i)
        if (EqualsIgnoringAsciiCase(m_astrTagNames[i], name)) return static_cast<int>(i);
    return -1;
}

void CGame::SetTag(const std::string& name, const std::string& value) {
    // Games of one file list their tags in one order, the roster's first:
    // the tag after the one set last is the one to look at first. Names
    // are stored once, ignoring case, so a name found there is the name.
    const std::size_t next = m_nNextTag;
    const int index = next < m_astrTagNames.size() && EqualsIgnoringAsciiCase(m_astrTagNames[next], name)
                          ? static_cast<int>(next)
                          : FindTag(name);
    if (index >= 0) {
        m_astrTagValues[static_cast<std::size_t>(index)] = value;
        if (static_cast<std::size_t>(index) < std::size(kRoster)) m_nRosterGiven |= 1u << index;
        m_nNextTag = static_cast<std::size_t>(index) + 1;
        return;
    }
    m_nNextTag = m_astrTagNames.size() + 1;
    m_astrTagNames.push_back(TakeSpare());
    m_astrTagNames.back() = name;
    m_nNameBits |= NameBit(name);
    m_astrTagValues.push_back(TakeSpare());
    m_astrTagValues.back() = value;
    if (!m_tagIndex.empty())
        m_tagIndex.emplace(Folded(name), static_cast<int>(m_astrTagNames.size() - 1));
    else if (m_astrTagNames.size() > kIndexThreshold)
        BuildIndex();
}

std::string CGame::GetTag(const std::string& name) const {
    const int index = FindTag(name);
    return index < 0 ? std::string() : m_astrTagValues[static_cast<std::size_t>(index)];
}

std::string CGame::GetGivenTag(const std::string& name) const {
    const int index = FindTag(name);
    if (index < 0) return std::string();
    const auto at = static_cast<std::size_t>(index);
    if (at < std::size(kRoster) && (m_nRosterGiven >> at & 1) == 0) return std::string();
    return m_astrTagValues[at];
}

// Names are unique ignoring case, so each folded name maps to its one index.
void CGame::BuildIndex() {
    m_tagIndex.reserve(m_astrTagNames.size() * 2);
    for (std::size_t i = 0; i < m_astrTagNames.size(); ++i)
        m_tagIndex.emplace(Folded(m_astrTagNames[i]), static_cast<int>(i));
}

namespace {

CGame::StartProblem StartFromTags(const CGame& game, CPosition& start) {
    const std::string fen = game.GetTag("FEN");
    const GameRules rules = RulesOfGame(game.GetTag("Variant"), fen);
    if (rules == GameRules::kUnsupported) return CGame::StartProblem::kUnsupportedVariant;
    const bool chess960 = rules == GameRules::kChess960;
    if (fen.empty()) {
        if (chess960) start.SetChess960();
        return CGame::StartProblem::kNone;
    }
    return start.SetFromFen(fen, chess960) ? CGame::StartProblem::kNone : CGame::StartProblem::kInvalidPosition;
}

}  // namespace

CGame::StartProblem CGame::ReadStartPosition() {
    // A refused start leaves m_start as it was: the standard start position.
    m_start = CPosition();
    const StartProblem problem = StartFromTags(*this, m_start);
    m_bStartRead = problem == StartProblem::kNone;
    return problem;
}

CPosition CGame::GetStartPosition() const {
    if (m_bStartRead) return m_start;
    // A game the loader refused keeps the standard start position.
    CPosition position;
    if (StartFromTags(*this, position) != StartProblem::kNone) return CPosition();
    return position;
}
