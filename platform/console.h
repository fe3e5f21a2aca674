// CConsole: standard output and standard error with the ordering rules of the
// program.
//
// Position lines go to standard output: flushed line by line when it is a
// terminal, written through a large buffer otherwise. Standard error is written
// at once, and first flushes whatever is pending on standard output, so that
// both streams keep their order.
//
// A failed write is remembered and every later write to standard output is
// dropped: a reader that went away (EPIPE) is a quiet end, any other error is
// a failure that the caller reports.
//
// The lines given to standard output can be counted, for a display of the
// run's progress (CountLines, GetLinesWritten), and a hook may
// be told of each message before and after it is written, and of the moment
// standard output is found closed by its reader (SetHook).
//
// A console can also hand its output to a sink instead of writing it
// (CConsoleSink): the runs of short lines as the buffer would write them,
// each long line and each message, in order. A record (CConsoleRecord) is
// such a sink: the bytes of standard output are kept, and each message, each
// long line and each mark of the caller's becomes an event at its place in
// them. Written out again in order (WriteLines for the runs of short lines
// between the events), a record gives every byte and every write of the run
// that made it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where a console that does not write sends its output, in order: the
// short lines (each with its newline) as its buffer is flushed, and every
// long line and message as it comes.
class CConsoleSink {
public:
    virtual ~CConsoleSink() = default;
    // Whole lines, each with its newline and shorter than CConsole::kLongLine.
    virtual void Lines(std::string_view lines) = 0;
    // A line of CConsole::kLongLine characters or more, without its newline.
    virtual void LongLine(std::string_view line) = 0;
    // A message for standard error, without its newline.
    virtual void Message(std::string_view text) = 0;
    // A mark of the console's caller (CConsole::Mark); a sink that has no
    // use for marks ignores them.
    virtual void Mark(int /*kind*/, std::int64_t /*value*/) {}
};

struct CConsoleRecord final : CConsoleSink {
    struct Event {
        std::size_t at;          // the place in `out`: the bytes written before it
        int kind;                // kMessage, kLongLine, or a mark of the caller's
        std::int64_t value = 0;  // a mark's value
        std::string text = {};   // a message's text, without its newline
    };
    // A message to standard error; a line of kLongLine characters or more,
    // which stands in `out` from the event's place to its newline; marks
    // from kFirstMark up are the caller's.
    static constexpr int kMessage = 0;
    static constexpr int kLongLine = 1;
    static constexpr int kFirstMark = 2;

    std::string out;
    std::vector<Event> events;

    void Lines(std::string_view lines) override { out.append(lines); }
    void LongLine(std::string_view line) override;
    void Message(std::string_view text) override;
    void Mark(int kind, std::int64_t value) override { events.push_back({out.size(), kind, value}); }
};

// Told of what a console writes beyond its lines: each message around its
// write to standard error, and a closed standard output.
class CConsoleHook {
public:
    virtual ~CConsoleHook() = default;
    // The text is the message without its newline.
    virtual void BeforeMessage(std::string_view text) = 0;
    virtual void AfterMessage() = 0;
    // A write to standard output found it closed by its reader (EPIPE,
    // where SIGPIPE is ignored); nothing more will be written there.
    virtual void OutputClosed() = 0;
};

class CConsole {
public:
    CConsole(int outFd, int errFd);
    // A console that hands its output to `sink` (which it does not own) and
    // never fails; with `lineMode`, each line on its own, as to a terminal.
    explicit CConsole(CConsoleSink& sink, bool lineMode = false);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Lines of this many characters or more are long: the room left in the
    // buffer may be too small for them.
    static constexpr std::size_t kLongLine = 4096;

    // Appends the line and a newline to standard output.
    void WriteLine(std::string_view line) {
        if (m_state != kOk) return;
        if (line.size() >= kLongLine) {
            WriteLongLine(line);
            return;
        }
        AppendLine(line);
    }

    // Lines, each with its newline and each shorter than kLongLine, written
    // exactly as WriteLine would write them one by one: the same bytes in
    // the same writes. Whole runs of lines are taken at a time.
    void WriteLines(std::string_view lines);

    // While a CBorrowing lives, WriteLines keeps the place of the lines it is
    // given instead of copying them into the buffer, and writes them from
    // there, gathered (writev) into the very writes the buffer would make.
    // The caller leaves the bytes unchanged until the CBorrowing goes, which
    // copies into the buffer what is still pending. For a console that
    // writes to a file descriptor and not line by line; elsewhere it changes
    // nothing.
    class CBorrowing {
    public:
        explicit CBorrowing(CConsole& console) : m_console(console) { m_console.m_bBorrowing = m_console.CanBorrow(); }
        ~CBorrowing() {
            m_console.TakeBorrowed();
            m_console.m_bBorrowing = false;
        }
        CBorrowing(const CBorrowing&) = delete;
        CBorrowing& operator=(const CBorrowing&) = delete;

    private:
        CConsole& m_console;
    };

    // Writing a line in place: BeginLine gives room for at most maxLength
    // (up to kMaxLineInPlace) characters, the caller writes the line there and
    // passes its end to EndLine, which adds the newline. What is written
    // while standard output is not usable is dropped.
    static constexpr std::size_t kMaxLineInPlace = 4096;
    char* BeginLine(std::size_t maxLength) {
        if (m_nBorrowed != 0) TakeBorrowed();
        if (maxLength >= kCapacity - m_nUsed) Flush();
        return m_pBuffer.get() + m_nUsed;
    }
    void EndLine(char* end) {
        if (m_state != kOk) return;
        m_nUsed = static_cast<std::size_t>(end - m_pBuffer.get());
        m_pBuffer[m_nUsed++] = '\n';
        if (m_bLineMode || m_nUsed >= kBufferSize) Flush();
    }

    // Flushes standard output, then writes the text and a newline to
    // standard error, in one write.
    void WriteError(std::string_view text);

    // Writes out what is pending; false when standard output is not usable.
    bool Flush();

    // A sink's only: an event of the caller's at the current place of the
    // output, after what is pending. Does nothing on a console that writes.
    void Mark(int kind, std::int64_t value);

    // From now on the lines are counted as they leave for standard output
    // (the buffer's newlines as it is written out, whether or not the write
    // succeeds); no cost per line, and none at all before this is called.
    void CountLines() { m_bCountLines = true; }
    // The lines counted so far; any thread may ask.
    std::int64_t GetLinesWritten() const { return m_nLines.load(std::memory_order_relaxed); }

    // The hook (not owned) is told from now on; null for none. A recording
    // console has no use for one.
    void SetHook(CConsoleHook* hook) { m_pHook = hook; }

    // Whether each line is written on its own (standard output is a
    // terminal, or the sink asked for it).
    bool IsLineMode() const { return m_bLineMode; }

    bool IsOk() const { return m_state == kOk; }
    bool IsBroken() const { return m_state == kBroken; }
    bool HasFailed() const { return m_state == kFailed; }
    // The system's reason of a failed write.
    const std::string& GetFailure() const { return m_strFailure; }

private:
    enum State { kOk, kBroken, kFailed };
    // Output is written once this much is pending; the buffer has room for
    // one more line written in place beyond it.
    static constexpr std::size_t kBufferSize = 1 << 18;
    static constexpr std::size_t kCapacity = kBufferSize + kMaxLineInPlace + 1;

    void AppendLine(std::string_view line) {
        if (m_nBorrowed != 0) TakeBorrowed();
        std::memcpy(m_pBuffer.get() + m_nUsed, line.data(), line.size());
        m_nUsed += line.size();
        m_pBuffer[m_nUsed++] = '\n';
        if (m_bLineMode || m_nUsed >= kBufferSize) Flush();
    }
    // Counts the lines of bytes leaving for standard output, when asked to.
    void CountOut(std::string_view lines);
    void CountOut(std::int64_t count) {
        // One writer at a time; the atomic only lets other threads read.
        if (m_bCountLines) m_nLines.store(m_nLines.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
    // A line of kLongLine characters or more. When it does not fit in the
    // room left, what is pending goes out first, then the line.
    void WriteLongLine(std::string_view line);
    // Takes the result of a write (0 or an errno) into the state.
    bool Report(int error);

    // Borrowing (CBorrowing): the pending output is the buffer's m_nUsed
    // bytes, then the borrowed pieces, m_nBorrowed bytes in all.
    bool CanBorrow() const { return m_pSink == nullptr && !m_bLineMode; }
    // Where the write that the buffer makes ends in `lines`, with `pending`
    // bytes before them: past the first newline at or beyond the place where
    // kBufferSize - 1 bytes would be pending; 0 when the lines end before.
    static std::size_t WriteEnd(std::string_view lines, std::size_t pending);
    void BorrowLines(std::string_view lines);
    void Borrow(std::string_view lines);
    // Copies the borrowed pieces into the buffer, after its bytes.
    void TakeBorrowed();
    // Writes out the buffer's bytes and the borrowed pieces in one write.
    bool FlushBorrowed();
    static constexpr std::size_t kMaxBorrowed = 128;

    int m_nOutFd;
    int m_nErrFd;
    CConsoleSink* m_pSink = nullptr;  // handing the output over instead of writing it
    bool m_bLineMode;
    State m_state = kOk;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nUsed = 0;
    bool m_bBorrowing = false;
    std::vector<std::string_view> m_borrowed;
    std::size_t m_nBorrowed = 0;
    std::string m_strFailure;
    std::atomic<std::int64_t> m_nLines{0};
    bool m_bCountLines = false;
    CConsoleHook* m_pHook = nullptr;
};
