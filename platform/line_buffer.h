// CLineBuffer: lines of standard output held back, to be written later in
// one piece as the console would have written them one by one.
//
// A game's lines are written while the game loads, before it is known
// whether the load succeeds and which warnings go first: they wait here.
// Lines are written in place (BeginLine, EndLine) or copied (WriteLine), as
// to a CConsole; WriteTo hands them to a console in order, each long line
// (CConsole::kLongLine characters or more) on its own, so that the console
// makes exactly the writes that the lines given to it one by one make.
//
// The storage is kept from one use to the next (Clear), and given back by
// ReleaseStorage.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/console.h"

class CLineBuffer {
public:
    CLineBuffer() = default;
    CLineBuffer(const CLineBuffer&) = delete;
    CLineBuffer& operator=(const CLineBuffer&) = delete;

    // Room for a line of at most maxLength characters (less than
    // CConsole::kLongLine) at the end; throws std::bad_alloc when there is
    // no memory for it, with the lines already held kept.
    char* BeginLine(std::size_t maxLength) {
        if (m_nCapacity - m_nUsed <= maxLength) Grow(maxLength + 1);
        return m_pText.get() + m_nUsed;
    }
    // The line written from BeginLine's pointer up to end, and its newline.
    void EndLine(char* end) {
        m_nUsed = static_cast<std::size_t>(end - m_pText.get());
        m_pText[m_nUsed++] = '\n';
    }
    // A line of any length, copied.
    void WriteLine(std::string_view line);

    // Hands every line to the console in order (as WriteLine and WriteLines
    // take them); the lines stay held.
    void WriteTo(CConsole& console) const;

    // The bytes held: the lines, each with its newline.
    std::size_t Size() const { return m_nUsed; }
    std::string_view Text() const { return std::string_view(m_pText.get(), m_nUsed); }

    // No lines; the storage is kept.
    void Clear() {
        m_nUsed = 0;
        m_longLines.clear();
    }
    void ReleaseStorage();

private:
    void Grow(std::size_t room);

    std::unique_ptr<char[]> m_pText;
    std::size_t m_nCapacity = 0;
    std::size_t m_nUsed = 0;
    // Where each long line begins in the text, in order.
    std::vector<std::size_t> m_longLines;
};
