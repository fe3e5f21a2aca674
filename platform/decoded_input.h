// CDecodedInput: the bytes that the input stands for. Compressed input, in a
// format of this build told by its first bytes (compression.h), is decoded;
// anything else is the input as it stands.
//
// The decoding runs ahead of the reader on a thread of its own; with more
// than one thread for the run, the frames of a zstd input of many frames
// are decoded on several (zstd_frames_source.h), and the blocks of a
// multi-threaded xz stream on liblzma's own threads. The decoded bytes have
// a head of their own, so that what they begin with can be looked at as
// that of a plain input.
#pragma once

#include <memory>

#include "platform/codec.h"
#include "platform/compression.h"
#include "platform/head_source.h"
#include "platform/stoppable_source.h"

// The codec of a format of the build (for gzip, the fastest inflater), with
// `threads` threads where it can use them; null for a format not built in.
std::unique_ptr<CCodec> MakeCodec(Compression format, int threads = 1);

// The decoding source of a format of the build over `input`, for a run on
// `threads` threads; null for a format not built in.
std::unique_ptr<CStoppableSource> MakeDecoder(CByteSource* input, Compression format, int threads);

class CDecodedInput {
public:
    // `input` (not owned; it must outlive this object unless Stop leaves a
    // thread behind) is the input with its head. `threads`: the threads
    // that the run reads it with. `formats`: the formats decoded.
    CDecodedInput(CHeadSource* input, int threads, CompressionSet formats = BuiltInCompressions());
    ~CDecodedInput();
    CDecodedInput(const CDecodedInput&) = delete;
    CDecodedInput& operator=(const CDecodedInput&) = delete;

    // The bytes to read: decoded, or the input itself.
    CHeadSource* Bytes() { return m_pBytes; }
    // The format decoded; kNone when the input is read as it stands.
    Compression Decoded() const { return m_format; }

    // Ends the decoding (nothing more is read). True when a thread of it
    // was blocked in a read of the input and is left running: the input must
    // then stay as it is until the process ends (std::_Exit).
    bool Stop();

private:
    Compression m_format = Compression::kNone;
    std::unique_ptr<CStoppableSource> m_pDecoder;
    std::unique_ptr<CHeadSource> m_pDecodedHead;
    CHeadSource* m_pBytes;
};
