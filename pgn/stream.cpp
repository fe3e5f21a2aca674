#include "pgn/stream.h"

#include <climits>
#include <cstring>

#include "text/newlines.h"

CPgnStream::CPgnStream(CByteSource* file)
    : m_pFile(file), m_pBuffer(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    // Slots never filled hold the end of input, never an indeterminate value.
    for (int& slot : m_aRing) slot = -1;
}

CPgnStream::CPgnStream(CByteSource* file, std::int64_t offset, std::int64_t line) : CPgnStream(file) {
    m_nEndOffset = offset;
    m_nLine = line;
    m_bStarted = true;
}

std::int64_t CPgnStream::GetOffset() const {
    std::int64_t offset = m_nEndOffset - (m_pEnd - m_pNext);
    // The end of the input, which a push-back may hold too, has no place.
    for (int i = 0; i < m_nPushedBack; ++i)
        if (m_aRing[(m_nRingPos + i) & (kRingSize - 1)] >= 0) --offset;
    return offset;
}

CPgnStream::~CPgnStream() = default;

bool CPgnStream::IsEof() { return m_nPushedBack == 0 && !Refill(); }

int CPgnStream::GetLine() const {
    Record();
    return m_nLine > INT_MAX ? INT_MAX : static_cast<int>(m_nLine);
}

int CPgnStream::GetCharSlow() {
    Record();
    if (m_nPushedBack > 0) {
        --m_nPushedBack;
        const int c = m_aRing[m_nRingPos];
        m_nRingPos = (m_nRingPos + 1) & (kRingSize - 1);
        if (c == '\n') ++m_nLine;
        return c;
    }
    if (!Refill()) {
        Deliver(-1);
        return -1;
    }
    return static_cast<unsigned char>(*m_pNext++);
}

void CPgnStream::TakeWhile(const bool (&accept)[256], std::string& out) {
    for (;;) {
        if (m_nPushedBack > 0 || m_pNext == m_pEnd) {
            const int c = CPgnStream::GetChar();
            if (c < 0 || !accept[c]) {
                CPgnStream::Unget();
                return;
            }
            out.push_back(static_cast<char>(c));
            continue;
        }
        const char* begin = m_pNext;
        const char* end = begin;
        while (end != m_pEnd && accept[static_cast<unsigned char>(*end)]) ++end;
        out.append(begin, end);
        m_pNext = end;
        if (end != m_pEnd) return;  // at the refused character
    }
}

namespace {

// Runs this long or longer have their line feeds counted in blocks.
constexpr std::size_t kCountedRun = 256;

}  // namespace

void CPgnStream::RecordRun() const {
    const char* begin = m_pRecorded;
    const char* end = m_pNext;
    m_pRecorded = end;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    // A token's few bytes hold a line feed or none; the runs passed over
    // between games may hold one in every byte.
    if (n >= kCountedRun) {
        m_nLine += CountNewlines(std::string_view(begin, n));
    } else {
        for (const char* p = begin;
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
            ++m_nLine;
    }
    // Only the last characters stay in the ring, each in the slot that
    // delivering them one by one would have used.
    if (n > kRingSize) {
        m_nRingPos = static_cast<int>((static_cast<std::size_t>(m_nRingPos) + n - kRingSize) & (kRingSize - 1));
        begin = end - kRingSize;
    }
    int at = m_nRingPos;
    for (; begin != end; ++begin) {
        m_aRing[at] = static_cast<unsigned char>(*begin);
        at = (at + 1) & (kRingSize - 1);
    }
    m_nRingPos = at;
}

bool CPgnStream::Refill() {
    if (!m_bStarted) {
        m_bStarted = true;
        ReadStart();
    }
    while (m_pNext == m_pEnd) {
        if (m_bInputEnded) return false;
        Record();  // the buffer is about to be overwritten
        const std::size_t n = m_pFile->Read(m_pBuffer.get(), kBufferSize);
        if (n == 0) {
            m_bInputEnded = true;
            return false;
        }
        m_pNext = m_pBuffer.get();
        m_pRecorded = m_pNext;
        m_pEnd = m_pNext + n;
        m_nEndOffset += static_cast<std::int64_t>(n);
    }
    return true;
}

// Reads the first bytes and skips a byte-order mark. A pipe may hand the mark
// over in pieces, so this reads until it has enough bytes to tell.
void CPgnStream::ReadStart() {
    char* buffer = m_pBuffer.get();
    std::size_t filled = 0;
    if (m_pFile == nullptr) m_bInputEnded = true;
    while (!m_bInputEnded && filled < kByteOrderMark.size()) {
        const std::size_t n = m_pFile->Read(buffer + filled, kBufferSize - filled);
        if (n == 0) m_bInputEnded = true;
        filled += n;
    }
    m_pNext = buffer;
    m_pEnd = buffer + filled;
    m_nEndOffset += static_cast<std::int64_t>(filled);
    if (std::string_view(buffer, filled).starts_with(kByteOrderMark)) m_pNext += kByteOrderMark.size();
    m_pRecorded = m_pNext;
}
