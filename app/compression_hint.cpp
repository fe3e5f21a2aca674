#include "app/compression_hint.h"

#include "app/shell_word.h"

namespace {

using namespace std::string_view_literals;

struct CompressedFormat {
    std::string_view signature;  // the first bytes of every such file
    std::string_view looks;      // what the input looks, after "looks "
    std::string_view command;    // writes the decompressed bytes of a file to standard output
};

// The sv literals keep their full length, so the NUL that ends the xz signature is compared too.
// Its \xfd stands in a separate literal because the hex escape would otherwise take the 7 as
// another digit.
constexpr CompressedFormat kFormats[] = {
    {"\x1f\x8b"sv, "gzip-compressed"sv, "gzip -dc"sv},
    {"BZh"sv, "bzip2-compressed"sv, "bzip2 -dc"sv},
    {"\xfd"
     "7zXZ\0"sv,
     "xz-compressed"sv, "xz -dc"sv},
    {"\x28\xb5\x2f\xfd"sv, "zstd-compressed"sv, "zstd -dc"sv},
    {"PK\x03\x04"sv, "like a zip archive"sv, "unzip -p"sv},
};

const CompressedFormat* FindFormat(std::string_view head) {
    for (const CompressedFormat& format : kFormats)
        if (head.starts_with(format.signature)) return &format;
    return nullptr;
}

std::string FileWord(std::string_view name) {
    // The prefix goes on before quoting, so it becomes part of the one shell word.
    if (name.starts_with('-')) return ShellWord("./" + std::string(name));
    return ShellWord(name);
}

}  // namespace

bool LooksCompressed(std::string_view head) { return FindFormat(head) != nullptr; }

std::string CompressionHint(std::string_view head, const HintedInput& input) {
    const CompressedFormat* format = FindFormat(head);
    if (format == nullptr) return "";
    const std::string subject = input.standardInput ? "standard input" : FileWord(input.name);
    const std::string file = input.standardInput ? "FILE" : FileWord(input.name);
    std::string hint = "movetrace: " + subject + " looks ";
    hint += format->looks;
    hint += "; try: ";
    hint += format->command;
    hint += " " + file + " | movetrace -";
    return hint;
}

namespace {

// The encoding that iconv reads the input as, or nullptr when the head is
// not that of UTF-16 text.
const char* Utf16Encoding(std::string_view head) {
    if (head.starts_with("\xff\xfe"sv) || head.starts_with("\xfe\xff"sv)) return "UTF-16";
    // Two characters at least, NUL in one byte of each and in no other.
    const std::size_t size = head.size() & ~std::size_t{1};
    if (size < 4) return nullptr;
    bool little = true, big = true;
    for (std::size_t i = 0; i < size; i += 2) {
        little = little && head[i] != '\0' && head[i + 1] == '\0';
        big = big && head[i] == '\0' && head[i + 1] != '\0';
    }
    return little ? "UTF-16LE" : big ? "UTF-16BE" : nullptr;
}

}  // namespace

std::string Utf16Hint(std::string_view head, const HintedInput& input) {
    const char* encoding = Utf16Encoding(head);
    if (encoding == nullptr) return "";
    const std::string subject = input.standardInput ? "standard input" : FileWord(input.name);
    const std::string file = input.standardInput ? "FILE" : FileWord(input.name);
    return "movetrace: " + subject + " looks like UTF-16 text; try: iconv -f " + encoding + " -t UTF-8 " + file +
           " | movetrace -";
}
