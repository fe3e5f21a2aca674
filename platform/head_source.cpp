/*
 * Stores the first bytes of a source and replays them before later reads pass through. Read calls
 * ReadHead first, whose flag lets the filling loop run once; m_nGiven then tracks the replay.
 */
#include "platform/head_source.h"

#include <algorithm>
#include <cstring>

std::string_view CHeadSource::ReadHead() {
    if (!m_bHeadRead) {
        m_bHeadRead = true;
        while (m_nHead < kHeadSize) {
            const std::size_t n = m_pSource->Read(m_aHead + m_nHead, kHeadSize - m_nHead);
            if (n == 0) {
                m_bSourceEnded = true;  // not asked again: a terminal would wait for a second end
                break;
            }
            m_nHead += n;
        }
    }
    return GetHead();
}

std::size_t CHeadSource::Read(char* buffer, std::size_t size) {
    ReadHead();
    if (m_nGiven < m_nHead) {
        // A small buffer takes the head in parts: with size 5, first 5 bytes, then 3.
        const std::size_t n = std::min(size, m_nHead - m_nGiven);
        std::memcpy(buffer, m_aHead + m_nGiven, n);
        m_nGiven += n;
        return n;
    }
    const std::size_t n = m_bSourceEnded ? 0 : m_pSource->Read(buffer, size);
    if (n == 0 && m_pSource->HasError() && !HasError()) SetError(m_pSource->GetError());
    return n;
}
