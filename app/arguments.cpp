#include "app/arguments.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/option_table.h"
#include "platform/file_presence.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsLongOption(std::string_view arg) { return arg.size() > 2 && arg.starts_with("--"); }

bool Exists(std::string_view name) { return !IsNameFree(std::string(name)); }

// A path from the root: a '/' first and another one later.
bool IsRootedPath(std::string_view arg) { return arg.starts_with('/') && arg.find('/', 1) != std::string_view::npos; }

// After the file name: an argument that begins with '-', or with '/' where
// it is no path (deliberate: "/E" is -e, and "/" alone is passed over as "-"
// alone is).
bool IsSwitch(std::string_view arg) {
    if (arg.starts_with('-') || arg == "/") return true;
    return arg.starts_with('/') && !IsRootedPath(arg) && !Exists(arg);
}

// An argument after the file name that is no switch and names a file.
bool IsFileName(std::string_view arg) { return IsRootedPath(arg) || (!arg.empty() && Exists(arg)); }

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class CCommandLine {
public:
    CCommandLine(int argc, char* argv[]) : m_nCount(argc), m_argv(argv) {}

    Arguments Read() {
        if (m_nCount < 2) return m_args;
        // --help and --version act before anything else is looked at.
        const FirstArgument first = ClassifyFirstArgument(m_argv[1]);
        if (first == FirstArgument::kHelp || first == FirstArgument::kVersion) {
            m_args.action = first == FirstArgument::kHelp ? Arguments::Action::kHelp : Arguments::Action::kVersion;
            return m_args;
        }
        for (int i = 1; i < m_nCount; ++i) {
            const std::string_view arg = m_argv[i];
            // A first argument that names something that exists is the file.
            if (IsLongOption(arg) && !(i == 1 && Exists(arg))) {
                if (!ReadLongOption(i)) return m_args;
                if (m_args.action == Arguments::Action::kHelp || m_args.action == Arguments::Action::kVersion)
                    return m_args;
            } else if (m_nFile < 0) {
                TakeFileName(i);
            } else if (IsSwitch(arg)) {
                if (!ReadSwitch(arg)) return m_args;
            } else {
                Fail(Misplaced(i));
                return m_args;
            }
        }
        if (m_nFile < 0) {
            m_args.action = Arguments::Action::kUsageError;
            m_args.reason = "movetrace: no file name (the PGN file to read, or - for standard input)";
            return m_args;
        }
        if (!TakeFormat()) return m_args;
        m_args.action = Arguments::Action::kConvert;
        return m_args;
    }

private:
    bool Fail(const std::string& reason) {
        m_args.action = Arguments::Action::kBadArgument;
        m_args.reason = "movetrace: " + reason;
        return false;
    }

    // --format into the options, once every argument is read, where -e and
    // -g go with it: -e is --format=epd, and -g writes labels where the
    // format has room for them, EPD operations (without --format too, as it
    // always has) and csv columns.
    bool TakeFormat() {
        if (!m_args.format) return true;
        using Format = Arguments::Format;
        static constexpr const char* kNames[] = {"fen", "epd", "plain", "csv"};
        const Format format = *m_args.format;
        const std::string option = std::string("--format=") + kNames[static_cast<int>(format)];
        ExportOptions& options = m_args.options;
        if (m_args.epdSwitch && format != Format::kEpd)
            return Fail(option + " does not go with -e (--epd): -e writes EPD lines");
        if (options.gameLabels && format == Format::kFen)
            return Fail(option + " does not go with -g (--labels): -g writes EPD lines; write --format=epd -g");
        if (options.gameLabels && format == Format::kPlain)
            return Fail(option +
                        " does not go with -g (--labels): a plain record has six fixed lines, none for labels");
        options.epdOutput = format == Format::kEpd || (format != Format::kCsv && options.gameLabels);
        if (format == Format::kPlain) options.training = TrainingFormat::kPlain;
        if (format == Format::kCsv) options.training = TrainingFormat::kCsv;
        return true;
    }

    // The file name; "-" is standard input wherever it stands, unless a
    // file of that name exists.
    void TakeFileName(int i) {
        m_nFile = i;
        m_args.fileName = m_argv[i];
        m_args.standardInput = ClassifyFirstArgument(m_argv[i]) == FirstArgument::kStandardInput;
    }

    // "--name", "--name=value" or "--name value"; `i` is left on the last
    // argument read.
    bool ReadLongOption(int& i) {
        const std::string_view arg = std::string_view(m_argv[i]).substr(2);
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionRow* row = FindLongOption(name);
        if (row == nullptr) return Fail("unknown option --" + std::string(name));
        const std::string option = "--" + std::string(name);
        OptionValue value;
        std::string error;
        if (equals != std::string_view::npos) {
            if (!ReadOptionValue(*row, arg.substr(equals + 1), value, error)) return Fail(option + " " + error);
        } else if (row->kind != ValueKind::kFlag && !row->optionalValue) {
            if (i + 1 >= m_nCount) return Fail(option + " needs a value (" + option + "=" + row->valueName + ")");
            if (!ReadOptionValue(*row, m_argv[++i], value, error)) return Fail(option + " " + error);
        }
        row->set(m_args, value);
        return true;
    }

    // Only the second character counts; a switch that takes a value takes
    // the characters after it (-j4).
    bool ReadSwitch(std::string_view arg) {
        if (arg.size() < 2) return true;  // '-' alone
        const OptionRow* row = FindShortSwitch(arg[1]);
        if (row == nullptr) return true;  // ignored without a message, as is "--" alone
        OptionValue value;
        const std::string_view rest = arg.substr(2);
        if (row->kind != ValueKind::kFlag && !rest.empty()) {
            std::string error;
            if (!ReadOptionValue(*row, rest, value, error)) return Fail(std::string(arg.substr(0, 2)) + " " + error);
        }
        row->set(m_args, value);
        return true;
    }

    // The reason when `value`, all digits, is the value of the switch or
    // option `before` written apart from it, as "-j 4" or "--threads 4"
    // (whose values may be left out, and so are never the next argument).
    static std::optional<std::string> ValueApart(std::string_view before, std::string_view value) {
        if (!IsDigits(value)) return std::nullopt;
        const std::string apart = Quoted(value) + " after " + std::string(before) + " is not a switch; write ";
        const OptionRow* row = before.size() == 2 && IsSwitch(before) ? FindShortSwitch(before[1]) : nullptr;
        if (row != nullptr && row->kind != ValueKind::kFlag) return apart + std::string(before) + std::string(value);
        row = IsLongOption(before) ? FindLongOption(before.substr(2)) : nullptr;
        if (row != nullptr && row->optionalValue) return apart + std::string(before) + "=" + std::string(value);
        return std::nullopt;
    }

    // Why the argument `i`, after the file name, is no switch.
    std::string Misplaced(int i) const {
        const std::string_view arg = m_argv[i];
        const std::string_view file = m_argv[m_nFile];
        if (i - 1 > m_nFile) {
            if (const std::optional<std::string> reason = ValueApart(m_argv[i - 1], arg)) return *reason;
        } else if (m_nFile > 1) {
            // "--threads 4 games.pgn": the 4 was taken for the file name.
            if (const std::optional<std::string> reason = ValueApart(m_argv[m_nFile - 1], file)) return *reason;
        }
        if (file.size() > 1 && file.starts_with('-'))
            return Quoted(arg) + " after the switches is not a switch; the file name comes first";
        if (IsFileName(arg)) {
            int more = 0;
            for (int j = i + 1; j < m_nCount; ++j)
                if (!IsLongOption(m_argv[j]) && !IsSwitch(m_argv[j]) && IsFileName(m_argv[j])) ++more;
            const std::string several = "movetrace reads one file (to read several: cat FILES | movetrace -)";
            if (more == 0) return Quoted(arg) + " is a second file name; " + several;
            return std::to_string(more + 2) + " file names, as a pattern such as *.pgn gives when it matches " +
                   "several files; " + several;
        }
        return Quoted(arg) + " after the file name is not a switch";
    }

    const int m_nCount;
    char** const m_argv;
    int m_nFile = -1;  // the index of the file name
    Arguments m_args;
};

}  // namespace

Arguments ReadArguments(int argc, char* argv[]) { return CCommandLine(argc, argv).Read(); }
