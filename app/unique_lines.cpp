#include "app/unique_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// How many keys ahead of the record being written out the merge asks for
// their places in the set.
constexpr std::size_t kPrefetchAhead = 16;

// Room for the records held back: those of a game, as a rule, or else
// written out when it is full.
constexpr std::size_t kHeldBytes = 64 * 1024;
static_assert(kHeldBytes >= CConsole::kMaxLineInPlace);

}  // namespace

CUniqueLines::CUniqueLines() : m_held(new char[kHeldBytes]) {}

char* CUniqueLines::BeginLine(CConsole& console, std::size_t maxLength) {
    if (m_nHeldUsed + maxLength > kHeldBytes) Finish(console);
    return m_held.get() + m_nHeldUsed;
}

void CUniqueLines::EndLine(CConsole& console, char* begin, char* end, const Hash128& digest) {
    const auto length = static_cast<std::size_t>(end - begin);
    m_keys.Prefetch(digest);
    if (m_nCount == kHeldBack) WriteOldest(console);
    m_queue[(m_nFirst + m_nCount++) % kHeldBack] = {m_nHeldUsed, length, digest};
    m_nHeldUsed += length;
}

void CUniqueLines::WriteLine(CConsole& console, std::string_view record, const Hash128& digest) {
    Finish(console);
    if (FirstTime(digest)) console.WriteLine(record);
}

void CUniqueLines::Finish(CConsole& console) {
    while (m_nCount > 0) WriteOldest(console);
    m_nHeldUsed = 0;
}

void CUniqueLines::WriteBuffered(CConsole& console, const CLineBuffer& records, std::span<const LineKey> keys) {
    Finish(console);
    // The kept records that follow one another go on in one run of lines; a
    // long one on its own, as the buffer hands it over.
    const std::string_view text = records.Text();
    std::size_t keptFrom = 0;
    std::size_t at = 0;
    auto pass = [&] {
        if (at > keptFrom) console.WriteLines(text.substr(keptFrom, at - keptFrom));
    };
    for (std::size_t i = 0; i < std::min(keys.size(), kPrefetchAhead); ++i) m_keys.Prefetch(keys[i].digest);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + kPrefetchAhead < keys.size()) m_keys.Prefetch(keys[i + kPrefetchAhead].digest);
        const LineKey& key = keys[i];
        if (!FirstTime(key.digest)) {
            pass();
            at += key.bytes;
            keptFrom = at;
        } else if (key.bytes > CConsole::kLongLine) {
            pass();
            console.WriteLine(text.substr(at, key.bytes - 1));
            at += key.bytes;
            keptFrom = at;
        } else {
            at += key.bytes;
        }
    }
    pass();
}

void CUniqueLines::WriteOldest(CConsole& console) {
    const Held& held = m_queue[m_nFirst];
    m_nFirst = (m_nFirst + 1) % kHeldBack;
    --m_nCount;
    if (!FirstTime(held.digest)) return;
    char* p = console.BeginLine(held.length);
    std::memcpy(p, m_held.get() + held.at, held.length);
    console.EndLine(p + held.length);
}

void CUniqueLineResolver::TakeKeys(std::string_view keys) {
    // What was used is dropped, so that the keys held are those of one
    // run of lines of the record at most.
    if (m_nNext == m_keys.size()) {
        m_keys.clear();
        m_nNext = 0;
    }
    const std::size_t before = m_keys.size();
    for (std::size_t at = 0; at + kLineKeyBytes <= keys.size(); at += kLineKeyBytes)
        m_keys.push_back(ReadLineKey(keys.data() + at));
    for (std::size_t i = std::max(before, m_nNext); i < std::min(m_keys.size(), m_nNext + kPrefetchAhead); ++i)
        m_unique.Prefetch(m_keys[i].digest);
}

bool CUniqueLineResolver::NextRecord() {
    // A record without a key would be a fault of the record: it is written,
    // as it would be without --unique.
    if (m_nNext == m_keys.size()) {
        m_nLeft = 0;
        return true;
    }
    if (m_nNext + kPrefetchAhead < m_keys.size()) m_unique.Prefetch(m_keys[m_nNext + kPrefetchAhead].digest);
    const LineKey& key = m_keys[m_nNext++];
    m_nLeft = key.bytes;
    return m_unique.FirstTime(key.digest);
}

void CUniqueLineResolver::Pass(std::string_view lines, std::int64_t game, CConsole& console) {
    if (lines.empty()) return;
    if (m_pNext != nullptr)
        m_pNext->WriteLines(lines, game, console);
    else
        console.WriteLines(lines);
}

void CUniqueLineResolver::WriteLines(std::string_view lines, std::int64_t game, CConsole& console) {
    // The kept records that follow one another go on in one run.
    std::size_t keptFrom = 0;
    std::size_t at = 0;
    while (at < lines.size()) {
        if (m_nLeft == 0) {
            const bool kept = NextRecord();
            if (m_nLeft == 0) {  // without its key: the line
                const std::size_t newline = lines.find('\n', at);
                m_nLeft = newline == std::string_view::npos ? lines.size() - at : newline + 1 - at;
            }
            if (kept != m_bKept || at == 0) {
                if (m_bKept) Pass(lines.substr(keptFrom, at - keptFrom), game, console);
                keptFrom = at;
                m_bKept = kept;
            }
        }
        const std::size_t n = std::min(m_nLeft, lines.size() - at);
        at += n;
        m_nLeft -= n;
    }
    if (m_bKept) Pass(lines.substr(keptFrom), game, console);
}

void CUniqueLineResolver::WriteLongLine(std::string_view line, std::int64_t game, CConsole& console) {
    // A long line is a record of its own, whole.
    const bool kept = NextRecord();
    m_nLeft = 0;
    m_bKept = kept;
    if (!kept) return;
    if (m_pNext != nullptr)
        m_pNext->WriteLongLine(line, game, console);
    else
        console.WriteLine(line);
}
