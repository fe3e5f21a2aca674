// The lines of positions written with their keys (--unique): where the walk
// (export.h) hands each line or record of a position whose key counts, with
// the digest of its key (chess/position_key.h), instead of ending it on the
// console itself; and where a game's lines written while it loads go once
// it is loaded, from its buffer of lines, with the keys noted beside them.
//
// The run's own reader, where it is in input order, hands them to the run's
// record of the keys written (CUniqueLines, unique_lines.h), which writes a
// record only the first time its key comes. A segment of a threaded run,
// read ahead of the run, cannot know which key came before it: it writes
// every record and notes its key beside it (CLineKeyNotes), and the merge
// decides where it writes the segment out, in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/line_buffer.h"
#include "text/murmur3.h"

// A record's key as a segment notes it: the digest, and the bytes of the
// record with its newline, packed in kLineKeyBytes bytes (the digest's h1 and
// h2, then the size, each in this machine's order: the notes never leave
// the process).
inline constexpr std::size_t kLineKeyBytes = 20;

struct LineKey {
    Hash128 digest;
    std::uint32_t bytes = 0;
};

inline void AppendLineKey(std::string& out, const LineKey& key) {
    char packed[kLineKeyBytes];
    std::memcpy(packed, &key.digest.h1, 8);
    std::memcpy(packed + 8, &key.digest.h2, 8);
    std::memcpy(packed + 16, &key.bytes, 4);
    out.append(packed, kLineKeyBytes);
}

inline LineKey ReadLineKey(const char* packed) {
    LineKey key;
    std::memcpy(&key.digest.h1, packed, 8);
    std::memcpy(&key.digest.h2, packed + 8, 8);
    std::memcpy(&key.bytes, packed + 16, 4);
    return key;
}

// A record is written as on the console, by BeginLine and EndLine, or by
// WriteLine, with its key's digest; what is written goes to `console`, in
// order, by the time Finish returns, which the walk calls at its end.
class CKeyedLines {
public:
    virtual ~CKeyedLines() = default;
    // The digest of the record about to be written: told before the record
    // is written, so that whatever it needs can be fetched meanwhile.
    virtual void Expect(const Hash128& digest) = 0;
    // Room for a record of at most maxLength (up to
    // CConsole::kMaxLineInPlace) characters.
    virtual char* BeginLine(CConsole& console, std::size_t maxLength) = 0;
    // The record written at `begin` (from BeginLine) up to `end`, without
    // its newline.
    virtual void EndLine(CConsole& console, char* begin, char* end, const Hash128& digest) = 0;
    // The record as the console's WriteLine takes it.
    virtual void WriteLine(CConsole& console, std::string_view record, const Hash128& digest) = 0;
    virtual void Finish(CConsole& console) = 0;
    // The records that a buffer of lines holds (a game's lines written while
    // it loads), with their keys, one for each record in order: as if each
    // had been written here by itself, after every record before.
    virtual void WriteBuffered(CConsole& console, const CLineBuffer& records, std::span<const LineKey> keys) = 0;
};

// The keys of a segment's records, noted as they are written and taken by
// the segment, in order, as its console hands the records over: every key
// before its record.
class CLineKeyNotes final : public CKeyedLines {
public:
    void Expect(const Hash128&) override {}
    char* BeginLine(CConsole& console, std::size_t maxLength) override { return console.BeginLine(maxLength); }
    void EndLine(CConsole& console, char* begin, char* end, const Hash128& digest) override {
        // Noted first: the console may hand the record over as it ends it.
        AppendLineKey(m_notes, {digest, static_cast<std::uint32_t>(end - begin + 1)});
        console.EndLine(end);
    }
    void WriteLine(CConsole& console, std::string_view record, const Hash128& digest) override {
        AppendLineKey(m_notes, {digest, static_cast<std::uint32_t>(record.size() + 1)});
        console.WriteLine(record);
    }
    void Finish(CConsole&) override {}
    void WriteBuffered(CConsole& console, const CLineBuffer& records, std::span<const LineKey> keys) override {
        for (const LineKey& key : keys) AppendLineKey(m_notes, key);
        records.WriteTo(console);
    }

    // The keys noted since the last Clear, packed one after another.
    const std::string& Notes() const { return m_notes; }
    void Clear() { m_notes.clear(); }

private:
    std::string m_notes;
};
