// CCapturedOutput: what a console hands over instead of writing it
// (CConsoleSink), kept in order: the bytes of standard output, and each
// message with the place in them where it came.
//
// For the tests and the fuzz targets, which look at a run's output and
// messages without a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

struct CapturedMessage {
    std::size_t at;    // the bytes of standard output written before it
    std::string text;  // without its newline
    bool operator==(const CapturedMessage&) const = default;
};

struct CCapturedOutput final : CConsoleSink {
    std::string out;
    std::vector<CapturedMessage> messages;

    void Lines(std::string_view lines) override { out.append(lines); }
    void LongLine(std::string_view line) override {
        out.append(line);
        out += '\n';
    }
    void Message(std::string_view text) override { messages.push_back({out.size(), std::string(text)}); }
};
