#include "platform/head_source.h"

#include <algorithm>
#include <cstring>

std::size_t CHeadSource::Read(char* buffer, std::size_t size) {
    std::size_t n = m_pSource->Read(buffer, size);
    // Short reads are topped up only while the head is incomplete.
    while (n > 0 && n < size && m_nHead + n < kHeadSize) {
        const std::size_t more = m_pSource->Read(buffer + n, size - n);
        if (more == 0) break;
        n += more;
    }
    if (m_nHead < kHeadSize) {
        const std::size_t kept = std::min(n, kHeadSize - m_nHead);
        std::memcpy(m_aHead + m_nHead, buffer, kept);
        m_nHead += kept;
    }
    if (n == 0 && m_pSource->HasError() && !HasError()) SetError(m_pSource->GetError());
    return n;
}
