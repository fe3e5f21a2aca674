// The record of a segment and its store: what is recorded is written out
// again in the very writes of a console that wrote it itself, events in their
// places, whatever the size of the blocks; the room that the record asks for
// is enough; the store never holds more blocks than it may.
#include "app/segment_record.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/export_options.h"
#include "platform/console.h"
#include "test_support/captured_output.h"

namespace {

using Kind = CSegmentRecord::Kind;

// A record that takes the blocks it needs from a store of its own, as a
// segment does, without a limit.
class CRecording final : public CConsoleSink {
public:
    explicit CRecording(std::size_t blockSize) : m_store(blockSize, 1 << 20), m_record(m_store.BlockSize()) {}
    ~CRecording() override { m_store.TakeBack(m_record); }

    void Lines(std::string_view lines) override {
        Room(Kind::kLines, lines.size());
        m_record.AddLines(lines);
    }
    void LongLine(std::string_view line) override {
        Room(Kind::kLongLine, line.size());
        m_record.AddText(Kind::kLongLine, line);
    }
    void Message(std::string_view text) override {
        Room(Kind::kMessage, text.size());
        m_record.AddText(Kind::kMessage, text);
    }
    void Mark(Kind kind, std::int64_t value) {
        Room(kind, 0);
        m_record.AddMark(kind, value);
    }
    const CSegmentRecord& Record() const { return m_record; }

private:
    void Room(Kind kind, std::size_t bytes) { ASSERT_TRUE(m_store.Take(m_record.BlocksNeeded(kind, bytes), m_record)); }

    CRecordStore m_store;
    CSegmentRecord m_record;
};

// Every write() made to the descriptor, one by one: a socket of packets keeps
// the bounds of each write.
class WriteLog {
public:
    WriteLog() {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, m_fds), 0);
        const int size = 1 << 20;
        ::setsockopt(m_fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        m_reader = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            for (ssize_t n; (n = ::read(m_fds[1], buffer.data(), buffer.size())) > 0;)
                m_writes.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        });
    }
    int Fd() const { return m_fds[0]; }
    std::vector<std::string> Writes() {
        ::shutdown(m_fds[0], SHUT_WR);
        m_reader.join();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
        return m_writes;
    }

private:
    int m_fds[2];
    std::thread m_reader;
    std::vector<std::string> m_writes;
};

// The events of a written-out record, each written as a message of its own
// where it comes, so that the write log shows its place.
class CEventsAsMessages final : public CRunEvents {
public:
    explicit CEventsAsMessages(CConsole& console) : m_console(console) {}
    bool GameStarts(std::optional<std::int64_t> freshStart) override {
        return Tell("start " + (freshStart ? std::to_string(*freshStart) : std::string("-")));
    }
    bool LoadFailed(const FailedLoad& failure) override { return Tell("failed " + std::to_string(failure.line)); }
    bool GameWritten(bool cutShort) override { return Tell(cutShort ? "written, cut short" : "written"); }
    void ReadFailed() override { Tell("read failed"); }
    void InputEnded() override { Tell("ended"); }
    void EndedUnclosed() override { Tell("ended unclosed"); }
    std::optional<std::int64_t> GameNumber() const override { return std::nullopt; }

private:
    bool Tell(const std::string& what) {
        m_console.WriteError("event: " + what);
        return true;
    }
    CConsole& m_console;
};

// Lines short and long (up to far beyond a block and the console's buffer),
// messages (long and empty ones too) and events among them, as a game loop
// makes them. `mark` is told where each event comes, with its text.
template <typename Mark>
void WriteScript(CConsole& console, Mark mark) {
    for (int i = 0; i < 200; ++i) console.WriteLine(std::string(1023, 'z'));
    for (int i = 0; i < 2500; ++i) {
        const std::size_t length = i % 500 == 7   ? 70000
                                   : i % 300 == 5 ? CConsole::kLongLine + i % 3
                                   : i % 97 == 11 ? CConsole::kLongLine - 1
                                                  : 20 + i % 91;
        console.WriteLine(std::string(length, static_cast<char>('a' + i % 26)));
        if (i % 700 == 3) console.WriteError("message " + std::to_string(i));
        if (i == 1200) console.WriteError(std::string(30000, 'm'));
        if (i == 1300) console.WriteError("");
        if (i % 40 == 0) mark(Kind::kFreshStart, i, "start " + std::to_string(i));
        if (i % 40 == 1) mark(Kind::kGameStart, 0, "start -");
        if (i % 40 == 20) mark(Kind::kGameWritten, 0, "written");
        if (i % 40 == 21) mark(Kind::kGameWritten, 1, "written, cut short");
        if (i % 40 == 30) mark(Kind::kLoadFailed, i, "failed " + std::to_string(i));
    }
    mark(Kind::kInputEnded, 0, "ended");
}

// Written out again from its first entry, a record makes the very writes of
// the console that wrote the script itself, its events written where they
// came: with blocks of every size, from the least on, so that runs of lines,
// long lines and messages go on over several.
TEST(SegmentRecord, WrittenOutAgainMakesTheSameWrites) {
    WriteLog direct;
    {
        CConsole console(direct.Fd(), direct.Fd());
        WriteScript(console,
                    [&](Kind, std::int64_t, const std::string& text) { console.WriteError("event: " + text); });
    }
    const std::vector<std::string> expected = direct.Writes();
    EXPECT_GT(expected.size(), 100u);
    for (const std::size_t blockSize : {CRecordStore::kMinBlockSize, CRecordStore::kMinBlockSize + 1000,
                                        std::size_t{64} << 10, std::size_t{1} << 20}) {
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        CRecording recording(blockSize);
        {
            CConsole console(recording);
            WriteScript(console, [&](Kind kind, std::int64_t value, const std::string&) {
                console.Flush();  // the output before the event goes first
                recording.Mark(kind, value);
            });
        }
        WriteLog replayed;
        {
            CConsole console(replayed.Fd(), replayed.Fd());
            CEventsAsMessages events(console);
            const Replayed outcome = ReplayRecord(recording.Record(), {}, console, events);
            EXPECT_EQ(outcome.kind, Replayed::Kind::kRunEnded);  // at the end of the input
        }
        const std::vector<std::string> actual = replayed.Writes();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "write " << i;
    }
}

// From a fresh start, up to another: the part between, and no further.
TEST(SegmentRecord, WrittenOutFromAFreshStartUpToAnother) {
    CRecording recording(CRecordStore::kMinBlockSize);
    {
        CConsole console(recording);
        for (int game = 0; game < 6; ++game) {
            console.Flush();
            recording.Mark(Kind::kFreshStart, 100 * game);
            for (int line = 0; line < 3000; ++line) console.WriteLine("game " + std::to_string(game));
            console.Flush();
            recording.Mark(Kind::kGameWritten, 0);
        }
    }
    const std::optional<CSegmentRecord::Place> from = FindFreshStart(recording.Record(), 200);
    ASSERT_TRUE(from.has_value());
    EXPECT_FALSE(FindFreshStart(recording.Record(), 250).has_value());
    EXPECT_EQ(LastFreshStart(recording.Record(), *from), 500);
    CCapturedOutput output;
    {
        CConsole console(output);
        CEventsAsMessages events(console);
        EXPECT_EQ(ReplayRecord(recording.Record(), *from, console, events, 400).kind, Replayed::Kind::kRanOut);
    }
    std::string lines;
    for (int game = 2; game < 4; ++game)
        for (int line = 0; line < 3000; ++line) lines += "game " + std::to_string(game) + "\n";
    EXPECT_EQ(output.out, lines);
    const std::vector<CapturedMessage> events = {{0, "event: start 200"},
                                                 {lines.size() / 2, "event: written"},
                                                 {lines.size() / 2, "event: start 300"},
                                                 {lines.size(), "event: written"}};
    EXPECT_EQ(output.messages, events);
}

// The blocks that a record asks for are always enough for the entry, and the
// entries read back are what was written: every kind of entry, of random
// sizes, into blocks of a few sizes, each time with just the blocks asked for.
TEST(SegmentRecord, TheRoomAskedForIsEnough) {
    std::mt19937 random(20240229);
    for (const std::size_t blockSize : {CRecordStore::kMinBlockSize, std::size_t{10000}, std::size_t{65536}}) {
        CRecordStore store(blockSize, 1 << 20);
        CSegmentRecord record(store.BlockSize());
        std::vector<std::pair<Kind, std::string>> written;
        for (int i = 0; i < 1000; ++i) {
            const int what = static_cast<int>(random() % 4);
            std::string bytes;
            Kind kind = Kind::kGameWritten;
            if (what == 0) {
                kind = Kind::kLines;
                const int count = 1 + static_cast<int>(random() % 300);
                for (int l = 0; l < count; ++l)
                    bytes += std::string(random() % CConsole::kLongLine, static_cast<char>('a' + l % 26)) + "\n";
            } else if (what == 1 || what == 2) {
                kind = what == 1 ? Kind::kLongLine : Kind::kMessage;
                bytes.assign(random() % 3 == 0 ? random() % 100 : random() % (3 * blockSize), 'x');
            }
            const std::size_t blocks = record.BlocksNeeded(kind, bytes.size());
            const std::size_t before = record.BlockCount();
            ASSERT_TRUE(store.Take(blocks, record));
            if (kind == Kind::kLines)
                record.AddLines(bytes);
            else if (kind == Kind::kGameWritten)
                record.AddMark(kind, i);
            else
                record.AddText(kind, bytes);
            ASSERT_EQ(record.BlockCount(), before + blocks);
            written.emplace_back(kind, kind == Kind::kGameWritten ? std::to_string(i) : bytes);
        }
        // Read back: runs of lines may be cut after a newline, long lines and
        // messages anywhere.
        std::vector<std::pair<Kind, std::string>> read;
        CSegmentRecord::Entry entry;
        for (CSegmentRecord::Place place; record.Next(place, entry);) {
            if (entry.kind == Kind::kGameWritten) {
                read.emplace_back(entry.kind, std::to_string(entry.value));
            } else if (entry.kind == Kind::kMore ||
                       (entry.kind == Kind::kLines && !read.empty() && read.back().first == Kind::kLines &&
                        written[read.size() - 1].second.size() > read.back().second.size())) {
                read.back().second.append(entry.bytes);
            } else {
                read.emplace_back(entry.kind, std::string(entry.bytes));
            }
        }
        ASSERT_EQ(read.size(), written.size()) << "blocks of " << blockSize;
        for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(read[i], written[i]) << "entry " << i;
        store.TakeBack(record);
    }
}

// A store gives blocks all or none, never more than it has, takes them back
// for reuse, and wakes whoever waits for room when there is some or when it
// waits no more.
TEST(RecordStore, GivesNoMoreThanItHas) {
    CRecordStore store(CRecordStore::kMinBlockSize, 5);
    CSegmentRecord first(store.BlockSize()), second(store.BlockSize());
    EXPECT_TRUE(store.Take(3, first));
    EXPECT_FALSE(store.Take(3, second));
    EXPECT_EQ(second.BlockCount(), 0u);
    EXPECT_TRUE(store.Take(2, second));
    EXPECT_FALSE(store.Take(1, second));
    EXPECT_EQ(store.BlocksMade(), 5u);

    std::atomic<bool> gotRoom = false;
    std::thread waiter([&] {
        store.WaitFor(3, [] { return false; });
        gotRoom = true;
    });
    store.TakeBack(first);
    waiter.join();
    EXPECT_TRUE(gotRoom);
    EXPECT_TRUE(store.Take(3, first));
    EXPECT_EQ(store.BlocksMade(), 5u);  // reused, none made

    std::atomic<bool> done = false;
    std::thread giveUp([&] { store.WaitFor(6, [&] { return done.load(); }); });
    done = true;
    store.Notify();
    giveUp.join();
    store.TakeBack(first);
    store.TakeBack(second);
}

}  // namespace
