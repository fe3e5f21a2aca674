#include "app/segment_record.h"

#include <string_view>

bool CSegmentRecorder::GameStarts(std::optional<std::int64_t> freshStart) {
    if (!freshStart) {
        m_console.Mark(kMarkGameStart, 0);
        return true;
    }
    if (*freshStart >= m_nStop) {
        m_console.Mark(kMarkSegmentEnd, *freshStart);
        return false;
    }
    m_console.Mark(kMarkFreshStart, *freshStart);
    return true;
}

bool CSegmentRecorder::LoadFailed(const FailedLoad& failure) {
    m_console.Mark(kMarkLoadFailed, failure.line);
    return m_rules.MayGoOnAfter(failure);
}

bool CSegmentRecorder::GameWritten() {
    m_console.Mark(kMarkGameWritten, 0);
    return true;
}

void CSegmentRecorder::ReadFailed() { m_console.Mark(kMarkReadFailed, 0); }

void CSegmentRecorder::InputEnded() { m_console.Mark(kMarkInputEnded, 0); }

std::optional<std::size_t> FindFreshStart(const CConsoleRecord& record, std::int64_t offset) {
    for (std::size_t i = 0; i < record.events.size(); ++i) {
        const CConsoleRecord::Event& event = record.events[i];
        if (event.kind == kMarkFreshStart && event.value == offset) return i;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ReplaySegment(const CConsoleRecord& record, std::size_t first, CConsole& console,
                                          CRunEvents& events) {
    const std::string_view out = record.out;
    std::size_t pos = first < record.events.size() ? record.events[first].at : out.size();
    for (std::size_t i = first; i < record.events.size(); ++i) {
        const CConsoleRecord::Event& event = record.events[i];
        console.WriteLines(out.substr(pos, event.at - pos));
        pos = event.at;
        bool goesOn = true;
        switch (event.kind) {
            case CConsoleRecord::kMessage:
                console.WriteError(event.text);
                break;
            case CConsoleRecord::kLongLine: {
                const std::size_t end = out.find('\n', pos);
                console.WriteLine(out.substr(pos, end - pos));
                pos = end + 1;
                break;
            }
            case kMarkFreshStart:
                goesOn = events.GameStarts(event.value);
                break;
            case kMarkGameStart:
                goesOn = events.GameStarts(std::nullopt);
                break;
            case kMarkLoadFailed:
                goesOn = events.LoadFailed(FailedLoad{static_cast<int>(event.value)});
                break;
            case kMarkGameWritten:
                goesOn = events.GameWritten();
                break;
            case kMarkReadFailed:
                events.ReadFailed();
                return std::nullopt;
            case kMarkInputEnded:
                events.InputEnded();
                return std::nullopt;
            case kMarkSegmentEnd:
                return event.value;
            default:
                break;
        }
        if (!goesOn) return std::nullopt;
    }
    return std::nullopt;
}
