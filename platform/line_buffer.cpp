/*
 * Collects lines in one growing block and notes the offsets of the long ones. WriteTo cuts the
 * text at those offsets, so that runs of short lines go out together and each long line alone.
 */
#include "platform/line_buffer.h"

#include <cstring>

void CLineBuffer::Grow(std::size_t room) {
    // Doubles until the room fits: with 4096 bytes, 4000 used and 200 wanted, 96 are free, so it
    // becomes 8192.
    std::size_t capacity = m_nCapacity < 4096 ? 4096 : m_nCapacity;
    while (capacity - m_nUsed < room) capacity *= 2;
    std::unique_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_nUsed != 0) std::memcpy(text.get(), m_pText.get(), m_nUsed);
    m_pText = std::move(text);
    m_nCapacity = capacity;
}

void CLineBuffer::WriteLine(std::string_view line) {
    // An offset, not a pointer, since Grow moves the text.
    if (line.size() >= CConsole::kLongLine) m_longLines.push_back(m_nUsed);
    if (m_nCapacity - m_nUsed <= line.size()) Grow(line.size() + 1);
    std::memcpy(m_pText.get() + m_nUsed, line.data(), line.size());
    m_nUsed += line.size();
    m_pText[m_nUsed++] = '\n';
}

void CLineBuffer::WriteTo(CConsole& console) const {
    const std::string_view text = Text();
    std::size_t at = 0;
    for (const std::size_t longLine : m_longLines) {
        if (longLine > at) console.WriteLines(text.substr(at, longLine - at));
        const std::size_t end = text.find('\n', longLine);
        console.WriteLine(text.substr(longLine, end - longLine));
        at = end + 1;
    }
    if (at < text.size()) console.WriteLines(text.substr(at));
}

void CLineBuffer::ReleaseStorage() {
    m_pText.reset();
    m_nCapacity = 0;
    m_nUsed = 0;
    // A swap with an empty vector frees the memory, which clear() would keep.
    std::vector<std::size_t>().swap(m_longLines);
}
