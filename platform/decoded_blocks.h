// CDecodedBlocks: decoded bytes on their way from the threads that decode
// them to the one that reads them, in input order, in memory of a fixed
// bound.
//
// The bytes come in units, one for each frame (member, stream) of the
// compressed input, in the order of the input: NewUnit appends one. A unit
// is filled by one thread at a time (Space, then Produced) and ended with
// End once its frame is decoded and checked, or with Fail; Finish says that
// no unit follows. Read takes the bytes unit by unit, in order.
//
// A unit's bytes are kept back until it ends, so that a frame that fails
// its check is never read, up to `hold` bytes: a frame larger than that is
// read as it is decoded, before it is checked. A unit that fails drops the
// bytes it kept back; Read gives the bytes before them, then 0 and the
// failure's reason, and nothing of the units after it.
//
// Memory: the units hold at most `budget` bytes in all, besides the oldest,
// which may hold up to `hold` and a block more; Space waits for room. So
// the oldest unit can always go on, and the others wait for the reader to
// take the bytes before them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDecodedBlocks {
public:
    struct Limits {
        std::size_t blockSize = 256 * 1024;
        std::size_t hold = 8 << 20;
        std::size_t budget = 16 << 20;
    };
    class Unit;

    explicit CDecodedBlocks(const Limits& limits);
    ~CDecodedBlocks();
    CDecodedBlocks(const CDecodedBlocks&) = delete;
    CDecodedBlocks& operator=(const CDecodedBlocks&) = delete;

    // The side that decodes. A new unit after the others; null once the
    // reader has closed the store or a unit has failed.
    Unit* NewUnit();
    // Room for the unit's next bytes (`size` of them), once there is; null
    // once the store is closed or an earlier unit has failed (the unit is
    // never read: its thread may stop).
    char* Space(Unit* unit, std::size_t& size);
    // n bytes written to the room that Space gave.
    void Produced(Unit* unit, std::size_t n);
    void End(Unit* unit);
    void Fail(Unit* unit, std::string reason);
    void Finish();

    // The side that reads: up to size bytes, waiting for the first of them;
    // 0 at the end, and after a failure, whose reason `error` then gets.
    std::size_t Read(char* buffer, std::size_t size, std::string& error);
    // The reader reads no more: whatever waits in Space or NewUnit is told
    // so (null), and the decoded bytes are dropped.
    void Close();

private:
    struct Block;
    bool HasRoom(const Unit& unit) const;
    void Drop(Unit& unit);

    const Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_readable;  // bytes were released, or a unit ended
    std::condition_variable m_room;      // bytes were read, or the store closed
    std::deque<std::unique_ptr<Unit>> m_units;
    std::vector<std::unique_ptr<char[]>> m_spare;  // blocks read and kept for reuse
    std::size_t m_nHeld = 0;                       // bytes in the units' blocks, read or not
    static constexpr std::uint64_t kNoFailure = ~std::uint64_t{0};
    std::uint64_t m_nNextSequence = 0;
    std::uint64_t m_nFailedFrom = kNoFailure;  // the first unit that failed
    bool m_bFinished = false;
    bool m_bClosed = false;
};
