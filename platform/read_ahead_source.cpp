/*
 * Runs a decoder on a thread of its own, which fills blocks while Read takes the bytes out on the
 * caller's thread. The constructor starts DecodeUnits, which asks for one unit after another and
 * has DecodeUnit fill each. Stop closes the blocks first and then joins the thread.
 */
#include "platform/read_ahead_source.h"

#include <string>
#include <utility>

// The thread's function holds a share of this too, so the decoder and the blocks outlive the
// source when Stop leaves the thread running.
struct CReadAheadSource::Shared {
    Shared(std::unique_ptr<CDecodingSource> source, const CDecodedBlocks::Limits& limits)
        : decoder(std::move(source)), blocks(limits) {}
    std::unique_ptr<CDecodingSource> decoder;
    CDecodedBlocks blocks;
};

CDecodedBlocks::Limits CReadAheadSource::DefaultLimits() {
    CDecodedBlocks::Limits limits;
    limits.blockSize = 256 * 1024;
    // A frame of pzstd's usual size (8 MiB) is checked before it is read,
    // while the next is decoded.
    limits.hold = 8 << 20;
    limits.budget = 2 * limits.hold + 2 * limits.blockSize;
    return limits;
}

CReadAheadSource::CReadAheadSource(std::unique_ptr<CDecodingSource> decoder, const CDecodedBlocks::Limits& limits)
    : m_pShared(std::make_shared<Shared>(std::move(decoder), limits)) {
    m_threads.Start([shared = m_pShared] { DecodeUnits(*shared->decoder, shared->blocks); });
}

CReadAheadSource::~CReadAheadSource() { Stop(); }

std::size_t CReadAheadSource::Read(char* buffer, std::size_t size) {
    if (size == 0) return 0;
    std::string error;
    const std::size_t n = m_pShared->blocks.Read(buffer, size, error);
    // An error is taken over only when no bytes came, and the first one set stays.
    if (n == 0 && !error.empty() && !HasError()) SetError(std::move(error));
    return n;
}

bool CReadAheadSource::Stop() {
    m_pShared->blocks.Close();
    return m_threads.Join();
}

UnitOutcome DecodeUnit(CDecodingSource& decoder, CDecodedBlocks& blocks, CDecodedBlocks::Unit* unit) {
    for (;;) {
        std::size_t room = 0;
        char* space = blocks.Space(unit, room);
        if (space == nullptr) return UnitOutcome::kUnused;
        bool unitEnded = false;
        const std::size_t n = decoder.ReadUnit(space, room, unitEnded);
        // Counted before the end of the unit is acted on, since the read that ends a frame can
        // still bring bytes.
        blocks.Produced(unit, n);
        if (unitEnded) {
            blocks.End(unit);
            return UnitOutcome::kEnded;
        }
        if (n == 0) {
            if (!decoder.HasError()) return UnitOutcome::kInputEnded;
            blocks.Fail(unit, decoder.GetError());
            return UnitOutcome::kFailed;
        }
    }
}

void DecodeUnits(CDecodingSource& decoder, CDecodedBlocks& blocks) {
    for (;;) {
        CDecodedBlocks::Unit* unit = blocks.NewUnit();
        if (unit == nullptr) return;
        switch (DecodeUnit(decoder, blocks, unit)) {
            case UnitOutcome::kEnded:
                continue;
            case UnitOutcome::kInputEnded:
                // DecodeUnit leaves the unit open when the input ends, so it is ended here before
                // Finish.
                blocks.End(unit);
                blocks.Finish();
                return;
            case UnitOutcome::kFailed:
            case UnitOutcome::kUnused:
                return;
        }
    }
}
