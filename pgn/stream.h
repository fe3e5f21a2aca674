// CPgnStream: the characters of the PGN input, one at a time.
//
// A character is an int: a byte of the input as 0..255, or -1 at the end of
// the input. On top of the byte source the stream gives two things that the
// tokenizer needs:
//
//  - push-back: Unget steps back over the character delivered last, so that
//    the next GetChar delivers it again. The last 16 characters delivered are
//    kept in a ring, so up to 16 can be pushed back; more are ignored.
//  - a line count: GetLine is 1 plus the number of line feeds delivered and
//    not pushed back. Only the line feed counts; a carriage return does not.
//
// The input is read through a buffer of the stream's own. The characters
// taken from the buffer are recorded as delivered (into the ring and the line
// count) lazily: a run of them since the last record is recorded in one
// piece when something asks for the record, or before the buffer is
// refilled, so that a character read on the fast path costs one load.
//
// End of input is
// final: after it, every GetChar gives -1 again (a failed read of the source
// ends the input too; the source tells it apart with HasError). A UTF-8
// byte-order mark at the very start of the input is skipped.
//
// The operations are virtual so that another character source can stand in
// for this one under the tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_source.h"

// The UTF-8 byte-order mark. The stream skips one at the very start of the
// input. Files joined by cat keep theirs: between games, and before the tag
// line that -k resumes at, the tokenizer takes them as blanks.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class CPgnStream {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr int kRingSize = 16;

    // The source is not owned and must outlive the stream. Nothing is read at
    // construction.
    explicit CPgnStream(CByteSource* file);
    // A stream over a piece of a larger input, which begins at byte `offset`
    // of that input and on its line `line`: offsets and line numbers are
    // those of the whole input, and no byte-order mark is skipped, since the
    // piece does not stand at the start of the input.
    CPgnStream(CByteSource* file, std::int64_t offset, std::int64_t line);
    CPgnStream(const CPgnStream&) = delete;
    CPgnStream& operator=(const CPgnStream&) = delete;

    // True when nothing is pushed back and every byte of the input has been
    // delivered. May read ahead (a pipe tells its end only when read).
    virtual bool IsEof();
    // The line on which the character delivered last stands, from 1.
    virtual int GetLine() const;
    // The next character, 0..255, or -1 at the end of the input.
    virtual int GetChar();
    // Steps back over the character delivered last; ignored when 16 are
    // already pushed back.
    virtual void Unget();
    // Delivers the characters that follow while accept[c] holds, appending
    // them to out, and stops before the first other one (or the end of
    // input), which the next GetChar delivers. What is read is what GetChar
    // until a character is refused, and Unget of that one, would read; only
    // the refused character is not counted among the 16 that can be pushed
    // back. Whole runs of the buffer are taken at a time.
    virtual void TakeWhile(const bool (&accept)[256], std::string& out);
    virtual ~CPgnStream();

    // The next character, as GetChar gives it, without the virtual call when
    // it comes from this stream's own buffer. A stream that stands in for
    // this one by overriding GetChar never fills that buffer, so it still
    // gets the call.
    int NextChar() {
        if (m_nPushedBack == 0 && m_pNext != m_pEnd) [[likely]]
            return static_cast<unsigned char>(*m_pNext++);
        return GetChar();
    }

    // The bytes that the next GetChar calls would deliver from this stream's
    // own buffer (none while any are pushed back), and the step over the
    // first n of them, which delivers them as GetChar would.
    std::string_view Buffered() const {
        return m_nPushedBack == 0 ? std::string_view(m_pNext, static_cast<std::size_t>(m_pEnd - m_pNext))
                                  : std::string_view();
    }
    void TakeBuffered(std::size_t n) { m_pNext += n; }

    // TakeWhile without the virtual call when the run ends inside this
    // stream's own buffer; anything else goes to TakeWhile.
    void TakeWhileBuffered(const bool (&accept)[256], std::string& out) {
        if (m_nPushedBack == 0) {
            const char* end = m_pNext;
            while (end != m_pEnd && accept[static_cast<unsigned char>(*end)]) ++end;
            if (end != m_pEnd) {
                out.append(m_pNext, end);
                m_pNext = end;
                return;
            }
        }
        TakeWhile(accept, out);
    }

    // Whether the character delivered last is the first of its line: nothing
    // was delivered before it, or a line end (LF or CR) was.
    virtual bool IsLineStart() const {
        Record();
        const int before = m_aRing[(m_nRingPos - 2) & (kRingSize - 1)];
        return before == '\n' || before == '\r' || before == -1;
    }

    // Whether the next character delivered will be the first of its line:
    // nothing was delivered yet, or the character delivered last is a line
    // end (LF or CR). Characters pushed back do not count as delivered.
    virtual bool IsAtLineStart() const {
        Record();
        const int last = m_aRing[(m_nRingPos - 1) & (kRingSize - 1)];
        return last == '\n' || last == '\r' || last == -1;
    }

    // The offset in the input of the next character to be delivered; the
    // characters pushed back count as not delivered.
    std::int64_t GetOffset() const;
    // The next character, left to be delivered again: what GetChar, then
    // Unget, would leave; read from the buffer when it is there.
    int PeekChar() {
        if (m_nPushedBack == 0 && m_pNext != m_pEnd) [[likely]]
            return static_cast<unsigned char>(*m_pNext);
        const int c = GetChar();
        Unget();
        return c;
    }

protected:
    // Records the characters taken from the buffer and not recorded yet.
    // Const, as the record is the stream's bookkeeping: the observers call it.
    void Record() const {
        if (m_pRecorded != m_pNext) RecordRun();
    }
    // Records a character as delivered: into the ring, and into the line count.
    void Deliver(int c) const {
        m_aRing[m_nRingPos] = c;
        m_nRingPos = (m_nRingPos + 1) & (kRingSize - 1);
        if (c == '\n') ++m_nLine;
    }

    CByteSource* m_pFile;
    mutable std::int64_t m_nLine = 1;  // 64-bit: no input can make it overflow
    int m_nPushedBack = 0;             // 0..16, waiting in the ring from m_nRingPos on
    mutable int m_nRingPos = 0;        // 0..15, the slot delivered from or stored into next
    mutable int m_aRing[kRingSize];

private:
    int GetCharSlow();
    // Records the characters [m_pRecorded, m_pNext) of the buffer as delivered.
    void RecordRun() const;
    // True when bytes are waiting in the buffer, reading more if it is empty.
    bool Refill();
    void ReadStart();

    std::unique_ptr<char[]> m_pBuffer;
    const char* m_pNext = nullptr;
    const char* m_pEnd = nullptr;
    // Up to here the characters taken from the buffer are recorded; nothing
    // is pushed back while any are not (Unget records them first).
    mutable const char* m_pRecorded = nullptr;
    std::int64_t m_nEndOffset = 0;  // the offset just past the bytes read into the buffer
    bool m_bStarted = false;        // the start of the input has been read
    bool m_bInputEnded = false;     // the source gave its end (or failed)
};

inline int CPgnStream::GetChar() {
    if (m_nPushedBack == 0 && m_pNext != m_pEnd) [[likely]]
        return static_cast<unsigned char>(*m_pNext++);
    return GetCharSlow();
}

inline void CPgnStream::Unget() {
    Record();
    if (m_nPushedBack == kRingSize) return;
    ++m_nPushedBack;
    m_nRingPos = (m_nRingPos - 1) & (kRingSize - 1);
    if (m_aRing[m_nRingPos] == '\n') --m_nLine;
}
