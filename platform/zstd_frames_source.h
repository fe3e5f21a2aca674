// CZstdFramesSource: the decoded bytes of zstd input whose frames are
// decoded on several threads at once and handed on in their order.
//
// A zstd file of many frames (as pzstd writes it, each frame after a
// skippable frame that gives its compressed size, or frames simply one
// after the other) has frames that can be decoded apart. A thread reads the
// input and cuts it into frames, finding the end of each from its block
// headers; the decoding threads decode a frame each into CDecodedBlocks,
// which hands the bytes on in the order of the frames, each once it is
// checked (up to the hold of its limits). The bytes read are exactly those
// of a CDecodingSource over the same input, faults and their messages too:
// where something other than a whole frame of at most `maxFrame`
// compressed bytes follows (a larger frame, the end of the input inside a
// frame, corrupt or other data), the rest of the input is decoded by a
// CDecodingSource on the thread that reads it. One difference: of a frame
// larger than the hold that fails, the bytes before the fault are read as
// far as libzstd had given them when it saw the fault, which depends on how
// the calls of the decoder were cut (as it does for a CDecodingSource on
// input that comes in other pieces); so one is a prefix of the other.
//
// Memory: the frames cut and not yet decoded (`framesAhead` of them, of at
// most maxFrame bytes each and `compressedBudget` in all), the reading
// buffer (maxFrame), the decoded bytes (CDecodedBlocks' limits) and each
// decoding thread's zstd window.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/byte_source.h"
#include "platform/decoded_blocks.h"
#include "platform/decoder_threads.h"
#include "platform/stoppable_source.h"

class CZstdFramesSource : public CStoppableSource {
public:
    struct Settings {
        int threads = 2;  // that decode frames
        std::size_t maxFrame = 16 << 20;
        std::size_t framesAhead = 4;
        std::size_t compressedBudget = 64 << 20;
        CDecodedBlocks::Limits limits;
    };
    // The settings of a run with this many decoding threads.
    static Settings SettingsFor(int threads);

    // The input must outlive this source (unless Stop leaves a thread behind).
    CZstdFramesSource(CByteSource* input, const Settings& settings);
    ~CZstdFramesSource() override;

    std::size_t Read(char* buffer, std::size_t size) override;
    bool Stop() override;

    // What its threads share (zstd_frames_source.cpp).
    struct Shared;

private:
    std::shared_ptr<Shared> m_pShared;
    CDecoderThreads m_threads;
};
