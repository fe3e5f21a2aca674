#include "pgn/game.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pgn/variant.h"
#include "text/ascii.h"

namespace {

struct RosterTag {
    std::string_view name;
    std::string_view value;
};

constexpr RosterTag kRoster[] = {
    {"Event", "?"}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
    {"White", "?"}, {"Black", "?"}, {"Result", "*"},
};
constexpr std::size_t kRosterSize = std::size(kRoster);

// One of 64 slots by the length and the first and last bytes, ASCII letters
// in either case, of a name. The factors put the roster, the tags of the big
// databases and the names looked up for every game (FEN, Variant) in slots
// of their own, with few exceptions.
constexpr unsigned NameSlot(std::string_view name) {
    if (name.empty()) return 0;
    const unsigned first = static_cast<unsigned char>(ToLowerAscii(name.front()));
    const unsigned last = static_cast<unsigned char>(ToLowerAscii(name.back()));
    return static_cast<unsigned>(name.size() * 2 + first * 44 + last * 3) & 63;
}

// The eight bytes x with their ASCII capitals made small, eight at a time.
// No sum carries into the next byte: each adds at most 0x3f to 0x7f.
constexpr std::uint64_t FoldedBytes(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t low = x & (0x7f * kOnes);
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x7f - 'Z') * kOnes;
    const std::uint64_t capital = atLeastA & ~aboveZ & ~x & (0x80 * kOnes);
    return x | capital >> 2;
}

// The key of a name: its first eight bytes (byte i in bits 8i..8i+7, zeros
// past its end), ASCII letters in lower case. Two names of one length
// equal ignoring case have one key; names of up to eight bytes with one key
// and one length are equal ignoring case.
constexpr std::uint64_t NameKey(std::string_view name) {
    const std::size_t n = name.size();
    auto load32 = [](const char* p) {
        std::uint32_t word = 0;
        if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
            std::memcpy(&word, p, sizeof word);
            return word;
        }
        for (int i = 0; i < 4; ++i) word |= std::uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return word;
    };
    std::uint64_t x = 0;
    if (n >= 8) {
        x = load32(name.data()) | std::uint64_t{load32(name.data() + 4)} << 32;
    } else if (n >= 4) {
        // Two words that overlap where the name is shorter than eight bytes.
        x = load32(name.data()) | std::uint64_t{load32(name.data() + n - 4)} << (8 * (n - 4));
    } else {
        for (std::size_t i = 0; i < n; ++i) x |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
    return FoldedBytes(x);
}

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

// The first tag of each slot in a game that holds the roster alone.
constexpr std::array<std::uint8_t, 64> kRosterSlots = [] {
    std::array<std::uint8_t, 64> slots{};
    for (std::size_t i = kRosterSize; i-- > 0;) slots[NameSlot(kRoster[i].name)] = static_cast<std::uint8_t>(i + 1);
    return slots;
}();

}  // namespace

const CGame::Tag CGame::kRosterTags[7] = {
    {NameKey(kRoster[0].name), 0, kRoster[0].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[1].name), 0, kRoster[1].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[2].name), 0, kRoster[2].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[3].name), 0, kRoster[3].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[4].name), 0, kRoster[4].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[5].name), 0, kRoster[5].name.size(), kDefaultValue, 0},
    {NameKey(kRoster[6].name), 0, kRoster[6].name.size(), kDefaultValue, 0},
};

CGame::CGame() : m_aSlotTag(kRosterSlots), m_tags(std::begin(kRosterTags), std::end(kRosterTags)) {}

// The roster stays first and keeps its spelling: only its values go back to
// the defaults. The text of the tags keeps its storage.
void CGame::Reset() {
    m_tags.resize(kRosterSize);
    for (std::size_t i = 0; i < kRosterSize; ++i) m_tags[i].valueAt = kDefaultValue;
    m_nTextSize = 0;
    if (!m_tagIndex.empty()) m_tagIndex.clear();
    m_aSlotTag = kRosterSlots;
    m_nNextTag = 0;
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
    m_pText.reset();
    m_nTextSize = 0;
    m_nTextCapacity = 0;
    m_tags.shrink_to_fit();
    std::unordered_map<std::string, int>().swap(m_tagIndex);
    std::string().swap(m_strMovetextResult);
}

std::string_view CGame::GetTagName(std::size_t index) const {
    if (index < kRosterSize) return kRoster[index].name;
    const Tag& tag = m_tags[index];
    return std::string_view(m_pText.get() + tag.nameAt, tag.nameSize);
}

std::string_view CGame::GetTagValue(std::size_t index) const {
    const Tag& tag = m_tags[index];
    if (tag.valueAt == kDefaultValue) return kRoster[index].value;
    return std::string_view(m_pText.get() + tag.valueAt, tag.valueSize);
}

namespace {

// A copy of n bytes; those of a tag, mostly a few, in a few moves of a
// fixed size.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

}  // namespace

[[gnu::always_inline]] inline std::size_t CGame::Store(std::string_view text) {
    const std::size_t at = m_nTextSize;
    if (text.size() > m_nTextCapacity - at) GrowText(text.size());
    CopyBytes(m_pText.get() + at, text.data(), text.size());
    m_nTextSize = at + text.size();
    return at;
}

void CGame::GrowText(std::size_t more) {
    constexpr std::size_t kLeast = 1024;
    if (more > std::numeric_limits<std::size_t>::max() / 2 - m_nTextSize) throw std::bad_alloc();
    const std::size_t capacity = std::max({kLeast, 2 * m_nTextCapacity, m_nTextSize + more});
    std::unique_ptr<char[]> text(new char[capacity]);
    if (m_nTextSize != 0) std::memcpy(text.get(), m_pText.get(), m_nTextSize);
    m_pText = std::move(text);
    m_nTextCapacity = capacity;
}

inline bool CGame::IsNamed(std::size_t index, std::uint64_t key, std::string_view name) const {
    const Tag& tag = m_tags[index];
    if (tag.key != key || tag.nameSize != name.size()) return false;
    if (name.size() <= 8) return true;
    return EqualsIgnoringAsciiCase(GetTagName(index).substr(8), name.substr(8));
}

int CGame::FindTag(std::string_view name) const {
    if (m_aSlotTag[NameSlot(name)] == 0) return -1;
    return FindTag(name, NameKey(name));
}

// The first tag of the name's slot is the first that may bear the name.
int CGame::FindTag(std::string_view name, std::uint64_t key) const {
    const unsigned first = m_aSlotTag[NameSlot(name)];
    if (first == 0) return -1;
    if (!m_tagIndex.empty()) {
        const auto it = m_tagIndex.find(Folded(name));
        return it == m_tagIndex.end() ? -1 : it->second;
    }
    for (std::size_t i = first - 1; i < m_tags.size(); ++i)
        if (IsNamed(i, key, name)) return static_cast<int>(i);
    return -1;
}

void CGame::SetTag(std::string_view name, std::string_view value) {
    // Games of one file list their tags in one order, the roster's first:
    // the tag after the one set last is the one to look at first. Names
    // are stored once, ignoring case, so a name found there is the name.
    const std::uint64_t key = NameKey(name);
    const std::size_t next = m_nNextTag;
    const int found = next < m_tags.size() && IsNamed(next, key, name) ? static_cast<int>(next) : FindTag(name, key);
    if (found >= 0) {
        const auto index = static_cast<std::size_t>(found);
        Tag& tag = m_tags[index];
        // A value set before keeps its place when the new one fits there.
        if (tag.valueAt != kDefaultValue && value.size() <= tag.valueSize)
            CopyBytes(m_pText.get() + tag.valueAt, value.data(), value.size());
        else
            tag.valueAt = Store(value);
        tag.valueSize = value.size();
        m_nNextTag = index + 1;
        return;
    }
    m_nNextTag = m_tags.size() + 1;
    const std::size_t nameAt = Store(name);
    const std::size_t valueAt = Store(value);
    m_tags.push_back(Tag{key, nameAt, name.size(), valueAt, value.size()});
    std::uint8_t& slot = m_aSlotTag[NameSlot(name)];
    if (slot == 0) slot = static_cast<std::uint8_t>(std::min<std::size_t>(m_tags.size(), kManySlotTag));
    if (!m_tagIndex.empty())
        m_tagIndex.emplace(Folded(name), static_cast<int>(m_tags.size() - 1));
    else if (m_tags.size() > kIndexThreshold)
        BuildIndex();
}

std::string CGame::GetTag(std::string_view name) const {
    const int index = FindTag(name);
    return index < 0 ? std::string() : std::string(GetTagValue(static_cast<std::size_t>(index)));
}

std::string CGame::GetGivenTag(std::string_view name) const {
    const int index = FindTag(name);
    if (index < 0) return std::string();
    const auto at = static_cast<std::size_t>(index);
    if (m_tags[at].valueAt == kDefaultValue) return std::string();
    return std::string(GetTagValue(at));
}

// Names are unique ignoring case, so each folded name maps to its one index.
void CGame::BuildIndex() {
    m_tagIndex.reserve(m_tags.size() * 2);
    for (std::size_t i = 0; i < m_tags.size(); ++i) m_tagIndex.emplace(Folded(GetTagName(i)), static_cast<int>(i));
}

namespace {

CGame::StartProblem StartFromTags(const CGame& game, CPosition& start) {
    // Nearly every game: neither tag, the standard start position.
    if (game.FindTag("FEN") < 0 && game.FindTag("Variant") < 0) return CGame::StartProblem::kNone;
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
