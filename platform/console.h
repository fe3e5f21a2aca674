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
// The one seam of the threaded run (app/segment_record.h): a console may hand
// its output to a sink instead of writing it (CConsoleSink), and the runs of
// lines so handed over are written out again by WriteLines in the very writes
// that writing them line by line makes, from where they stand while a
// CBorrowing lives (gathered, writev).
//
// A hook (CConsoleHook) may be told of the bytes as they leave for standard
// output, may wrap each message's write and each write to standard output,
// and is told of a standard output closed by its reader: what a display of
// the run's progress needs.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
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
};

// Told of what a console writes: its output as it leaves, each message as it
// is written, and a closed standard output. Called on the thread that writes.
class CConsoleHook {
public:
    virtual ~CConsoleHook() = default;
    // Bytes that leave for standard output (whole lines, each with its
    // newline, or a long line and then its newline), whether or not the
    // write succeeds.
    virtual void Written(std::string_view bytes) = 0;
    // A message goes to standard error, after the output before it: the hook
    // calls `write` once, which writes it.
    virtual void WriteMessage(const std::function<void()>& write) = 0;
    // Standard output is written to: the hook calls `write` once, which
    // makes the write (the bytes were told to Written before).
    virtual void WriteOutput(const std::function<void()>& write) = 0;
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

    // The hook (not owned) is told from now on; null for none.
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
    // Tells the hook of bytes leaving for standard output.
    void Leaving(std::string_view bytes) {
        if (m_pHook != nullptr) m_pHook->Written(bytes);
    }
    // A line of kLongLine characters or more. When it does not fit in the
    // room left, what is pending goes out first, then the line.
    void WriteLongLine(std::string_view line);
    // Writes to standard output, through the hook where there is one;
    // returns 0 or the errno. The gathered pieces are used up.
    int WriteOut(const char* data, std::size_t size);
    int WriteOutGathered(std::vector<struct iovec>& pieces);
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
    CConsoleHook* m_pHook = nullptr;
};
