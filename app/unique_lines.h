// --unique: each position written only the first time its key comes in the
// run's output, over the whole run, on one thread and on several alike.
//
// CUniqueLines is the run's record of the keys written, the digests of a
// CKeySet, told the records in output order: by the walk of the run's own
// reader (the plain run; the threaded run's merge where it reads on itself),
// with a game's lines written while it loaded (WriteBuffered), and by the
// merge as it writes a segment's records out (CUniqueLineResolver,
// from the keys that the segment recorded beside them). So which record of a
// key is written does not depend on the threads: it is the first in input
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_set.h"
#include "app/keyed_lines.h"
#include "app/segment_record.h"

// The walk's records are held back a few at a time (kHeldBack), so that the
// place of each key in the set, asked for as the record is begun, has come
// from memory by the time the record is looked up: the records of a game
// are written in order, by the end of its walk.
class CUniqueLines final : public CKeyedLines {
public:
    static constexpr std::size_t kHeldBack = 16;

    CUniqueLines();

    // Whether the key comes for the first time; it is written from now on.
    bool FirstTime(const Hash128& digest) { return m_keys.Insert(digest); }
    void Prefetch(const Hash128& digest) const { m_keys.Prefetch(digest); }
    // The distinct keys written; may be read on another thread.
    std::int64_t Count() const { return m_keys.Count(); }
    std::size_t BytesHeld() const { return m_keys.BytesHeld(); }

    void Expect(const Hash128& digest) override { m_keys.Prefetch(digest); }
    char* BeginLine(CConsole& console, std::size_t maxLength) override;
    void EndLine(CConsole& console, char* begin, char* end, const Hash128& digest) override;
    void WriteLine(CConsole& console, std::string_view record, const Hash128& digest) override;
    void Finish(CConsole& console) override;
    void WriteBuffered(CConsole& console, const CLineBuffer& records, std::span<const LineKey> keys) override;

private:
    // A record held back: its bytes in m_held.
    struct Held {
        std::size_t at;
        std::size_t length;
        Hash128 digest;
    };
    // Writes the oldest record held back, if its key is new.
    void WriteOldest(CConsole& console);

    CKeySet m_keys;
    std::unique_ptr<char[]> m_held;
    std::size_t m_nHeldUsed = 0;
    Held m_queue[kHeldBack];
    std::size_t m_nFirst = 0;  // the oldest in m_queue
    std::size_t m_nCount = 0;
};

// Where the merge writes a segment's records out: each kept or dropped as
// its key, recorded before it, is new or not; the kept ones go on to `next`
// (the game numbers of csv rows), or to the console.
class CUniqueLineResolver final : public CLineResolver {
public:
    CUniqueLineResolver(CUniqueLines& unique, CLineResolver* next) : m_unique(unique), m_pNext(next) {}

    void WriteLines(std::string_view lines, std::int64_t game, CConsole& console) override;
    void WriteLongLine(std::string_view line, std::int64_t game, CConsole& console) override;
    void TakeKeys(std::string_view keys) override;

private:
    // Takes the key of the next record: whether it is written.
    bool NextRecord();
    void Pass(std::string_view lines, std::int64_t game, CConsole& console);

    CUniqueLines& m_unique;
    CLineResolver* const m_pNext;
    // The keys taken and not yet used, from m_nNext on.
    std::vector<LineKey> m_keys;
    std::size_t m_nNext = 0;
    // The bytes of the record being written out that are still to come,
    // and whether it is kept.
    std::size_t m_nLeft = 0;
    bool m_bKept = false;
};
