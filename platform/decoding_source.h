// CDecodingSource: the decoded bytes of a compressed input, as a byte source.
//
// The input is a sequence of units of one format (zstd frames, gzip
// members, bzip2 or xz streams; a codec decodes them, see codec.h), one
// after the other, with nothing else between them but what the format
// allows (xz's stream padding). Its first bytes must begin a unit.
//
// The end of the input after a whole unit is the end of the decoded bytes.
// Anything else ends them with an error (see CByteSource), once the bytes
// decoded before it have been given; its reason names the fault and the
// place in the file, counted in bytes from its start (the first is byte 0):
//   corrupt zstd data in the frame at byte N of the file
//   truncated zstd data: the file ends inside the frame at byte N
//   unexpected data after the zstd frames at byte N of the file
//   the zstd frame at byte N of the file needs a window of more than 128 MiB
// (with the format's own name and unit; the last as the codec refuses a
// unit), or the reason of a failed read of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"
#include "platform/codec.h"

class CDecodingSource : public CByteSource {
public:
    // The compressed bytes are read from `input` (not owned, and it must
    // outlive this source) in reads of this size.
    static constexpr std::size_t kInputSize = 256 * 1024;

    // `offset`: where the input begins in the file, for the messages.
    CDecodingSource(CByteSource* input, std::unique_ptr<CCodec> codec, std::int64_t offset = 0);

    // Starts again on another input, keeping the codec and the buffer.
    void Restart(CByteSource* input, std::int64_t offset);

    std::size_t Read(char* buffer, std::size_t size) override;

    // Read that stops at the end of every unit: `unitEnded` is set when the
    // bytes given (maybe none) are the last of a unit, which was checked.
    // Gives 0 without it at the end of the input, or on an error. The bytes
    // of a unit are given as they are decoded; a read of the input is made
    // only when nothing was decoded yet, so that a slow pipe's bytes are
    // given as they come.
    std::size_t ReadUnit(char* buffer, std::size_t size, bool& unitEnded);

    Compression Format() const { return m_pCodec->Format(); }

private:
    std::size_t Buffered() const { return m_nEnd - m_nBegin; }
    void Take(std::size_t n) {
        m_nBegin += n;
        m_nOffset += static_cast<std::int64_t>(n);
    }
    // Reads more input behind what is buffered; false when none came (the
    // input ended, or failed).
    bool Fill();
    // Ends the decoded bytes with this reason, once `given` bytes of this
    // call are given; returns them.
    std::size_t Fail(std::string reason, std::size_t given);
    // The texts of the failures.
    std::string Name() const;
    std::string Unit() const;
    std::string TheUnit() const;  // "the zstd frame at byte N of the file"
    std::string Corrupt() const;
    std::string Truncated() const;

    CByteSource* m_pInput;
    std::unique_ptr<CCodec> m_pCodec;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nBegin = 0;  // the buffered input not taken yet: [m_nBegin, m_nEnd)
    std::size_t m_nEnd = 0;
    std::int64_t m_nOffset = 0;  // where the byte at m_nBegin stands in the file
    bool m_bInputEnded = false;
    bool m_bInUnit = false;
    std::int64_t m_nUnitStart = 0;
    bool m_bDone = false;      // the end, or a failure, was reached
    std::string m_strFailure;  // the failure, given once the bytes before it are
};
