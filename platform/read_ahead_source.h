// CReadAheadSource: the bytes of a decoding source (decoding_source.h),
// decoded by a thread of its own ahead of the reader, into CDecodedBlocks
// (decoded_blocks.h): the reader's work and the decoding overlap, each
// frame (member, stream) is read only once it is checked, up to the hold of
// the limits, and the bytes decoded ahead are bounded by their budget.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/decoded_blocks.h"
#include "platform/decoder_threads.h"
#include "platform/decoding_source.h"
#include "platform/stoppable_source.h"

class CReadAheadSource : public CStoppableSource {
public:
    static CDecodedBlocks::Limits DefaultLimits();

    // The decoder's input must outlive this source (unless Stop leaves the
    // thread behind).
    explicit CReadAheadSource(std::unique_ptr<CDecodingSource> decoder,
                              const CDecodedBlocks::Limits& limits = DefaultLimits());
    ~CReadAheadSource() override;

    std::size_t Read(char* buffer, std::size_t size) override;
    bool Stop() override;

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;
    CDecoderThreads m_threads;
};

// How a unit's decoding ended (DecodeUnit).
enum class UnitOutcome {
    kEnded,       // the unit's frame ended, checked
    kInputEnded,  // the input ended before another frame began
    kFailed,      // the unit failed (told to the blocks)
    kUnused,      // the blocks want no more of the unit
};

// Decodes the next frame of `decoder` into `unit` of `blocks`, and ends or
// fails the unit (but for kInputEnded and kUnused).
UnitOutcome DecodeUnit(CDecodingSource& decoder, CDecodedBlocks& blocks, CDecodedBlocks::Unit* unit);

// Decodes the rest of `decoder` into new units of `blocks`, one for each
// frame, up to the end of the input (then Finish) or a failure.
void DecodeUnits(CDecodingSource& decoder, CDecodedBlocks& blocks);
