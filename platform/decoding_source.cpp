/*
 * Decodes a compressed input made of one or more units in a row, with a codec that knows the
 * format. Fill keeps compressed bytes in a fixed buffer; ReadUnit asks the codec what comes next,
 * begins a unit and decodes until the caller's buffer is full, the unit ends or more input is
 * needed. The place in a unit is kept in members, so one unit may be spread over many reads.
 * Failures go through Fail, which lets bytes already decoded reach the caller before the error
 * does.
 */
#include "platform/decoding_source.h"

#include <cstring>
#include <utility>

CDecodingSource::CDecodingSource(CByteSource* input, std::unique_ptr<CCodec> codec, std::int64_t offset)
    : m_pInput(input),
      m_pCodec(std::move(codec)),
      m_pBuffer(std::make_unique_for_overwrite<char[]>(kInputSize)),
      m_nOffset(offset) {}

// Makes the object ready for another input with the same codec and buffer. The codec is not
// touched here: with m_bInUnit false, the next read calls Begin on it. `offset` is where the input
// starts in the file, so that messages give file positions.
void CDecodingSource::Restart(CByteSource* input, std::int64_t offset) {
    ClearError();
    m_pInput = input;
    m_nBegin = m_nEnd = 0;
    m_nOffset = offset;
    m_bInputEnded = false;
    m_bInUnit = false;
    m_nUnitStart = 0;
    m_bDone = false;
    m_strFailure.clear();
}

std::size_t CDecodingSource::Read(char* buffer, std::size_t size) {
    // Units that decode to nothing (an empty member, a skippable frame) are
    // no end of the input.
    for (;;) {
        bool unitEnded = false;
        const std::size_t n = ReadUnit(buffer, size, unitEnded);
        if (n > 0 || !unitEnded) return n;
    }
}

// False means that no bytes were added: the input had ended, the buffer was full, or the read gave
// 0. Callers therefore ask the input for an error themselves. The unread bytes move to the front
// first, so a place in the buffer found before a call no longer holds after it.
bool CDecodingSource::Fill() {
    if (m_bInputEnded || Buffered() == kInputSize) return false;
    if (m_nBegin > 0) {
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nBegin, Buffered());
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
    }
    const std::size_t n = m_pInput->Read(m_pBuffer.get() + m_nEnd, kInputSize - m_nEnd);
    if (n == 0) {
        m_bInputEnded = true;
        return false;
    }
    m_nEnd += n;
    return true;
}

std::string CDecodingSource::Name() const { return std::string(CompressionName(m_pCodec->Format())); }

std::string CDecodingSource::Unit() const { return std::string(m_pCodec->UnitName()); }

std::string CDecodingSource::TheUnit() const {
    return "the " + Name() + " " + Unit() + " at byte " + std::to_string(m_nUnitStart) + " of the file";
}

std::string CDecodingSource::Corrupt() const {
    return "corrupt " + Name() + " data in the " + Unit() + " at byte " + std::to_string(m_nUnitStart) + " of the file";
}

std::string CDecodingSource::Truncated() const {
    return "truncated " + Name() + " data: the file ends inside the " + Unit() + " at byte " +
           std::to_string(m_nUnitStart);
}

// With bytes already given, the error waits: if 500 bytes were decoded before the bad data, this
// read returns 500 and the next one gives 0 and sets the error.
std::size_t CDecodingSource::Fail(std::string reason, std::size_t given) {
    m_bDone = true;
    m_strFailure = std::move(reason);
    if (given == 0) SetError(m_strFailure);
    return given;
}

std::size_t CDecodingSource::ReadUnit(char* buffer, std::size_t size, bool& unitEnded) {
    unitEnded = false;
    if (m_bDone) {
        if (!m_strFailure.empty() && !HasError()) SetError(m_strFailure);
        return 0;
    }
    if (size == 0) return 0;
    std::size_t given = 0;
    for (;;) {
        if (!m_bInUnit) {
            // Between units: the end of the input, or what follows.
            std::size_t padding = 0;
            CCodec::Next next;
            for (;;) {
                if (Buffered() == 0 && !Fill()) {
                    if (m_pInput->HasError()) return Fail(m_pInput->GetError(), given);
                    m_bDone = true;
                    return given;
                }
                next = m_pCodec->LookAt({m_pBuffer.get() + m_nBegin, Buffered()}, m_bInputEnded, padding);
                if (next != CCodec::Next::kNeedMore) break;
                // When Fill finds the end, LookAt is asked again with m_bInputEnded true, so the
                // codec decides on the bytes there are.
                if (!Fill() && m_pInput->HasError()) return Fail(m_pInput->GetError(), given);
            }
            if (next == CCodec::Next::kPadding) {
                Take(padding);
                continue;
            }
            if (next == CCodec::Next::kOther)
                return Fail("unexpected data after the " + Name() + " " + Unit() + "s at byte " +
                                std::to_string(m_nOffset) + " of the file",
                            given);
            m_pCodec->Begin();
            m_bInUnit = true;
            // Taken before Decode uses any input, so messages about the unit name its first byte,
            // after any padding.
            m_nUnitStart = m_nOffset;
        }

        // Other codecs are called even with an empty buffer, so that output they still hold comes
        // out before a read that may block.
        if (Buffered() == 0 && m_pCodec->WantsInputAhead() && !Fill() && m_pInput->HasError())
            return Fail(m_pInput->GetError(), given);
        const CCodec::Step step =
            m_pCodec->Decode(m_pBuffer.get() + m_nBegin, Buffered(), buffer + given, size - given, m_bInputEnded);
        Take(step.in);
        given += step.out;
        switch (step.kind) {
            case CCodec::Step::Kind::kUnitEnd:
                m_bInUnit = false;
                unitEnded = true;
                return given;
            case CCodec::Step::Kind::kCorrupt:
                return Fail(Corrupt(), given);
            case CCodec::Step::Kind::kRefused:
                return Fail(TheUnit() + " " + step.refusal, given);
            case CCodec::Step::Kind::kGoing:
                break;
        }
        // This comes before the check for no progress: a codec that stops because the output is
        // full does not need more input.
        if (given == size) return given;
        if (step.in == 0 && step.out == 0) {
            // The codec wants more input. What is decoded goes first: a
            // read may wait.
            if (given > 0) return given;
            // Decode has already run with m_bInputEnded true here, so the codec knew that nothing
            // follows and still did not end the unit.
            if (m_bInputEnded) return Fail(Truncated(), given);
            // Codecs take what they are given; one that takes nothing of a
            // full buffer is stuck on data it cannot read.
            if (Buffered() == kInputSize) return Fail(Corrupt(), given);
            // Decoded again with the new bytes, or told that none come.
            if (!Fill() && m_pInput->HasError()) return Fail(m_pInput->GetError(), given);
        }
    }
}
