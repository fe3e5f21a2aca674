// CCountingSource: another byte source passed through unchanged, with a count
// of the bytes it has given, which any thread may read (the source itself is
// read by one thread at a time). A failure of the source becomes this
// source's own when a Read gives 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

class CCountingSource : public CByteSource {
public:
    // The source is not owned and must outlive this one.
    explicit CCountingSource(CByteSource* source) : m_pSource(source) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = m_pSource->Read(buffer, size);
        if (n == 0 && m_pSource->HasError() && !HasError()) SetError(m_pSource->GetError());
        m_nCount.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
        return n;
    }

    std::int64_t GetCount() const { return m_nCount.load(std::memory_order_relaxed); }

private:
    CByteSource* m_pSource;
    std::atomic<std::int64_t> m_nCount{0};
};
