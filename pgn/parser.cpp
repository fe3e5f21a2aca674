#include "pgn/parser.h"

#include <cstdio>
#include <vector>

namespace {

bool IsTagSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

void Trim(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsTagSpace(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && IsTagSpace(text[begin])) ++begin;
    if (begin > 0 || end < text.size()) text = text.substr(begin, end - begin);
}

// The decimal value of a glyph's digits, saturated at the largest int.
int GlyphNumber(const std::string& digits) {
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 2147483647LL) return 2147483647;
    }
    return static_cast<int>(value);
}

std::string LineMessage(const char* format, int line) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, line);
    return buffer;
}

// A game keeps every warning, one line each, in the order of the input.
void AppendInvalidMoveWarning(std::string& message, int line, const CPosition& position, const std::string& text,
                              bool mainLine) {
    char head[96];
    std::snprintf(head, sizeof head, "Warning: Line %d: Invalid move: %d.%s \"", line, position.GetFullMoveNumber(),
                  position.IsWhiteToMove() ? "" : "..");
    if (!message.empty()) message += '\n';
    message += head;
    message += text;
    message += mainLine ? "\" -- game truncated" : "\" -- variation truncated";
}

// One open line of movetext: the main line or a variation.
struct LineState {
    CPosition current;          // where the next move is played
    CheckFacts currentCheck;    // what is known about check there
    CPosition previous;         // before the last move of this line
    CheckFacts previousCheck;
    CGameNode* node;            // where the next move hangs
    // The last move of this line, 0 before the first: previous is brought up
    // to date by making it, which costs less than copying the position.
    Move lastMove;
};

}  // namespace

bool CPgnParser::LoadGame(CGame& game, std::string& message) {
    message.clear();
    PgnTokenType t = NextToken(true);
    if (t == tokEndOfInput) {
        message = LineMessage("Error: Line %d: Unexpected End-of-file", GetLine());
        return false;
    }
    int tagPairs = 0;
    while (t == tokLeftBracket) {
        ReadTagPair(game);
        ++tagPairs;
        t = NextToken(true);
    }
    UngetToken();
    if (tagPairs == 0) {
        message = LineMessage("Error: Line %d: No PGN Headers found", GetLine());
        return false;
    }

    CPosition start;
    const std::string fen = game.GetTag("FEN");
    if (!fen.empty() && !start.SetFromFen(fen)) {
        message = LineMessage("Error: Line %d: Invalid start position", GetLine());
        return false;
    }
    m_pNodePool = game.GetNodePool();
    const bool parsed = ParseLine(start, game.GetRoot(), message);
    m_pNodePool = nullptr;
    return parsed;
}

// The rest of the line after "[": a symbol first is the name, everything else
// but "]" makes up the value.
void CPgnParser::ReadTagPair(CGame& game) {
    std::string name, value;
    PgnTokenType t = NextToken(false);
    bool ended = t == tokEndOfLine || t == tokEndOfInput;
    if (t == tokSymbol)
        name = GetText();
    else if (!ended && t != tokRightBracket)
        value = GetText();
    while (!ended) {
        t = NextToken(false);
        if (t == tokEndOfLine || t == tokEndOfInput) break;
        if (t == tokRightBracket) continue;
        if (!value.empty()) value += ' ';
        value += GetText();
    }
    Trim(value);
    Trim(name);
    if (name.empty()) name = "InvalidTag";
    game.SetTag(name, value);
}

void CPgnParser::SkipRestOfGame() {
    for (;;) {
        const PgnTokenType t = NextToken(true);
        if (t == tokEndOfInput || t == tokResult) return;
        if (t == tokLeftBracket) {
            UngetToken();
            return;
        }
    }
}

// Nested variations inside the skipped part are counted, so that only the
// ")" of this variation ends it; that ")" is left for the level below. A
// result at this variation's own level ends it and is consumed. A "[" or the
// end of the input ends the skipping too, and the level below then reports
// the variation as not closed.
void CPgnParser::SkipRestOfVariation() {
    long nested = 0;
    for (;;) {
        switch (NextToken(true)) {
            case tokLeftParen:
                ++nested;
                break;
            case tokRightParen:
                if (nested == 0) {
                    UngetToken();
                    return;
                }
                --nested;
                break;
            case tokResult:
                if (nested == 0) return;
                break;
            case tokLeftBracket:
                UngetToken();
                return;
            case tokEndOfInput:
                return;
            default:
                break;
        }
    }
}

// Variations are read with an explicit stack of open lines rather than by
// recursion, so the input cannot exhaust the call stack. Ending a level does
// what returning from a nested read would: the level below then expects ")".
bool CPgnParser::ParseLine(const CPosition& start, CGameNode* node, std::string& message) {
    std::vector<LineState> lines;
    lines.push_back(LineState{start, start.GetCheckFacts(), CPosition(), CheckFacts(), node, Move()});

    // Closes the innermost line. Returns 1 when the outermost line is over, 0
    // to go on reading, -1 on a missing ")".
    auto endLine = [&]() -> int {
        if (lines.size() == 1) return 1;
        lines.pop_back();
        if (NextToken(true) != tokRightParen) {
            UngetToken();
            message = LineMessage("Error: Line %d: Missing ')' after variation", GetLine());
            return -1;
        }
        return 0;
    };

    for (;;) {
        const PgnTokenType t = NextToken(true);
        LineState& line = lines.back();
        switch (t) {
            case tokEndOfInput:
            case tokResult:
            case tokLeftBracket:
            case tokRightParen: {
                if (t == tokLeftBracket || t == tokRightParen) UngetToken();
                const int r = endLine();
                if (r != 0) return r > 0;
                break;
            }
            case tokInteger:
            case tokPeriod:
                break;
            case tokNag:
                line.node->SetNag(GlyphNumber(GetText()));
                break;
            case tokComment:
                line.node->SetComment(GetText());
                break;
            case tokLeftParen: {
                if (static_cast<int>(lines.size()) > kMaxVariationDepth) {
                    message = LineMessage("Error: Line %d: Variations nested too deeply", GetLine());
                    return false;
                }
                CGameNode* container = CGameNode::Create(m_pNodePool, Move(0), 0, std::string());
                line.node->GetVariationAnchor()->AddChild(container);
                const CPosition from = line.previous;
                lines.push_back(LineState{from, line.previousCheck, CPosition(), CheckFacts(), container, Move()});
                break;
            }
            default: {
                Move move;
                if (!line.current.SanToMove(GetText(), move, line.currentCheck)) {
                    // A refused move cuts the line it stands in: on the main
                    // line the rest of the game, in a variation the rest of
                    // that variation, after which the game goes on.
                    const bool mainLine = lines.size() == 1;
                    AppendInvalidMoveWarning(message, GetLine(), line.current, GetText(), mainLine);
                    if (mainLine)
                        SkipRestOfGame();
                    else
                        SkipRestOfVariation();
                    const int r = endLine();
                    if (r != 0) return r > 0;
                    break;
                }
                CGameNode* child = line.node->FindChild(move);
                if (child == nullptr) {
                    child = CGameNode::Create(m_pNodePool, move, 0, std::string());
                    line.node->AddChild(child);
                }
                const CheckFacts after = line.current.GetCheckFactsAfter(move, line.currentCheck);
                if (line.lastMove.IsNull())
                    line.previous = line.current;
                else
                    line.previous.MakeMove(line.lastMove);  // now equal to current
                line.previousCheck = line.currentCheck;
                line.lastMove = move;
                line.current.MakeMove(move);
                line.currentCheck = after;
                line.node = child;
                break;
            }
        }
    }
}
