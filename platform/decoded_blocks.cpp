/*
 * Passes decoded bytes from several decoding threads to one reader through a queue of units, each
 * made of fixed-size blocks. A decoding thread gets room from Space, fills it without holding the
 * lock and reports the bytes with Produced; Read copies from the oldest unit up to its released
 * mark and returns used-up blocks to a spare list. One mutex guards the queue, the marks and the
 * counts. The reader sleeps on m_readable and the decoding threads on m_room, so a change that
 * lets either side go on must notify the matching condition.
 */
#include "platform/decoded_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

// Offsets count from the unit's first byte and keep frontOffset <= consumed <= released <=
// produced, so an offset less frontOffset is a place in the blocks.
class CDecodedBlocks::Unit {
public:
    enum class State { kOpen, kEnded, kFailed };

    // The bytes [frontOffset, frontOffset + blocks.size() * blockSize) of
    // the unit, of which [consumed, produced) are not read yet, and of
    // those [consumed, released) may be.
    std::deque<std::unique_ptr<char[]>> blocks;
    std::size_t frontOffset = 0;
    std::size_t consumed = 0;
    std::size_t released = 0;
    std::size_t produced = 0;
    bool streaming = false;  // more than the hold came: bytes are released as they come
    State state = State::kOpen;
    std::string reason;
    std::uint64_t sequence = 0;  // its place in the order of the units
};

CDecodedBlocks::CDecodedBlocks(const Limits& limits) : m_limits(limits) {}

CDecodedBlocks::~CDecodedBlocks() = default;

// The pointer stays valid while the queue grows, but Read destroys a unit that has ended and been
// read, so its thread must not touch it after End.
CDecodedBlocks::Unit* CDecodedBlocks::NewUnit() {
    std::lock_guard lock(m_mutex);
    if (m_bClosed || m_nFailedFrom != kNoFailure) return nullptr;
    m_units.push_back(std::make_unique<Unit>());
    m_units.back()->sequence = m_nNextSequence++;
    return m_units.back().get();
}

bool CDecodedBlocks::HasRoom(const Unit& unit) const {
    const std::size_t held = unit.blocks.size() * m_limits.blockSize;
    // The test is > and not >= because a unit streams only once it has more than `hold` unreleased
    // bytes. With the default limits, 32 full blocks are exactly 8 MiB and still kept back;
    // without a 33rd block the oldest unit would wait for the reader and the reader for it.
    if (held > m_limits.hold) return false;
    return m_units.front().get() == &unit || m_nHeld + m_limits.blockSize <= m_limits.budget;
}

char* CDecodedBlocks::Space(Unit* unit, std::size_t& size) {
    std::unique_lock lock(m_mutex);
    const std::size_t end = unit->frontOffset + unit->blocks.size() * m_limits.blockSize;
    // A unit after one that failed is never read.
    const auto unused = [&] { return m_bClosed || unit->sequence > m_nFailedFrom; };
    // The last block still has room. With blocks of 262144 bytes, two of them from offset 0 and
    // 300000 bytes produced, size is 224288 and the room starts 37856 bytes into the second block.
    // Until Produced is called, the same room is given again.
    if (!unused() && unit->produced < end) {
        size = end - unit->produced;
        return unit->blocks.back().get() + (m_limits.blockSize - size);
    }
    m_room.wait(lock, [&] { return unused() || HasRoom(*unit); });
    if (unused()) return nullptr;
    std::unique_ptr<char[]> block;
    if (m_spare.empty()) {
        block = std::make_unique_for_overwrite<char[]>(m_limits.blockSize);
    } else {
        block = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // A unit that has read all its blocks starts again at the next one.
    if (unit->blocks.empty()) unit->frontOffset = unit->produced;
    unit->blocks.push_back(std::move(block));
    m_nHeld += m_limits.blockSize;
    size = m_limits.blockSize;
    return unit->blocks.back().get();
}

void CDecodedBlocks::Produced(Unit* unit, std::size_t n) {
    if (n == 0) return;
    std::lock_guard lock(m_mutex);
    unit->produced += n;
    // Up to the hold nothing is released and the reader is not woken. Once the unit streams, each
    // later call releases its bytes at once.
    if (!unit->streaming && unit->produced - unit->released <= m_limits.hold) return;
    unit->streaming = true;
    unit->released = unit->produced;
    m_readable.notify_all();
}

void CDecodedBlocks::End(Unit* unit) {
    std::lock_guard lock(m_mutex);
    unit->released = unit->produced;
    unit->state = Unit::State::kEnded;
    m_readable.notify_all();
}

void CDecodedBlocks::Fail(Unit* unit, std::string reason) {
    std::lock_guard lock(m_mutex);
    // What was kept back is never read, nor anything after it.
    unit->produced = unit->released;
    // Blocks that hold released bytes, rounded up, stay for the reader. A unit that never streamed
    // has released 0, so all its blocks go.
    const std::size_t keep = (unit->released - unit->frontOffset + m_limits.blockSize - 1) / m_limits.blockSize;
    while (unit->blocks.size() > keep) {
        m_spare.push_back(std::move(unit->blocks.back()));
        unit->blocks.pop_back();
        m_nHeld -= m_limits.blockSize;
    }
    unit->state = Unit::State::kFailed;
    unit->reason = std::move(reason);
    // Units on different threads may fail in any order; the earliest one counts, and units before
    // it are still decoded and read.
    m_nFailedFrom = std::min(m_nFailedFrom, unit->sequence);
    m_readable.notify_all();
    m_room.notify_all();
}

void CDecodedBlocks::Finish() {
    std::lock_guard lock(m_mutex);
    m_bFinished = true;
    m_readable.notify_all();
}

// Returns what is left of an ended unit, usually a last block only partly filled, which Read never
// reaches the end of and so does not recycle itself.
void CDecodedBlocks::Drop(Unit& unit) {
    for (std::unique_ptr<char[]>& block : unit.blocks) m_spare.push_back(std::move(block));
    m_nHeld -= unit.blocks.size() * m_limits.blockSize;
    unit.blocks.clear();
}

std::size_t CDecodedBlocks::Read(char* buffer, std::size_t size, std::string& error) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_bClosed) return 0;
        if (m_units.empty()) {
            if (m_bFinished) return 0;
            m_readable.wait(lock);
            continue;
        }
        Unit& unit = *m_units.front();
        if (unit.consumed < unit.released) {
            std::size_t copied = 0;
            while (copied < size && unit.consumed < unit.released) {
                const std::size_t at = unit.consumed - unit.frontOffset;
                // A copy stops at the end of the block. For size 100000, consumed 200000 and
                // released 300000 in blocks of 262144, the first pass copies 62144 bytes and the
                // second 37856 from the next block.
                const std::size_t n = std::min({size - copied, unit.released - unit.consumed, m_limits.blockSize - at});
                std::memcpy(buffer + copied, unit.blocks.front().get() + at, n);
                copied += n;
                unit.consumed += n;
                if (at + n == m_limits.blockSize) {
                    // A block read to its end is free for the next bytes.
                    m_spare.push_back(std::move(unit.blocks.front()));
                    unit.blocks.pop_front();
                    unit.frontOffset += m_limits.blockSize;
                    m_nHeld -= m_limits.blockSize;
                    m_room.notify_all();
                }
            }
            return copied;
        }
        // The failed unit stays at the front, so every further Read gives 0 and the same reason.
        if (unit.state == Unit::State::kFailed) {
            error = unit.reason;
            return 0;
        }
        if (unit.state == Unit::State::kEnded) {
            Drop(unit);
            m_units.pop_front();
            // The next unit is the oldest now, which may always grow.
            m_room.notify_all();
            continue;
        }
        m_readable.wait(lock);
    }
}

// The blocks stay allocated, since a decoding thread may still be writing into room that Space
// gave it.
void CDecodedBlocks::Close() {
    std::lock_guard lock(m_mutex);
    m_bClosed = true;
    m_readable.notify_all();
    m_room.notify_all();
}
