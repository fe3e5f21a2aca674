// CPgnParser: tag pairs, movetext, variations, messages and line numbers.
//
// Trees are compared as text. A move node is its SAN (written in the position
// where it stands), then "$n" for a glyph and "{text}" for a comment, then its
// children in brackets; a variation container is its children in parentheses.
// The root's own glyph and comment come first. So '1. e4 e5 (1... c5) 2. Nf3'
// is "e4[e5[Nf3] (c5)]": e4 has the children e5 and a container holding c5.
#include "pgn/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "chess/position.h"
#include "pgn/game.h"
#include "pgn/stream.h"
#include "test_support/memory_source.h"
#include "tree/game_node.h"

namespace {

const char* const kRosterValues[] = {"?", "?", "????.??.??", "?", "?", "?", "*"};

// A parser over bytes held in memory, each read of the source cut to at most
// chunk bytes. Read a byte at a time, the input never stands in the stream's
// buffer beyond the next byte, and the parser takes none of its shortcuts
// that read the buffer.
struct MemoryParser {
    explicit MemoryParser(std::string bytes, std::size_t chunk = CMemorySource::kNoChunkLimit)
        : source(std::move(bytes), chunk), stream(&source), parser(&stream) {}
    CMemorySource source;
    CPgnStream stream;
    CPgnParser parser;
};

std::string Annotations(const CGameNode* node) {
    std::string text;
    if (node->GetNag() != 0) text += "$" + std::to_string(node->GetNag());
    if (!node->GetComment().empty()) text += "{" + node->GetComment() + "}";
    return text;
}

std::string Children(const CGameNode* node, const CPosition& position);

std::string NodeText(const CGameNode* node, const CPosition& position) {
    if (node->GetMove().IsNull()) return "(" + Annotations(node) + Children(node, position) + ")";
    std::string text = position.MoveToSan(node->GetMove()) + Annotations(node);
    if (node->GetChildCount() > 0) {
        CPosition next = position;
        next.MakeMove(node->GetMove());
        text += "[" + Children(node, next) + "]";
    }
    return text;
}

std::string Children(const CGameNode* node, const CPosition& position) {
    std::string text;
    for (auto pos = node->GetFirstChildPosition(); pos;) {
        const CGameNode* child = node->GetNextChild(pos);
        if (!text.empty()) text += " ";
        text += NodeText(child, position);
    }
    return text;
}

std::string TreeText(CGame& game) {
    return Annotations(game.GetRoot()) + Children(game.GetRoot(), game.GetStartPosition());
}

// The tags that differ from a new game's: roster tags with another value and
// every tag after the roster, as Name=Value joined by " | ".
std::string TagText(const CGame& game) {
    std::string text;
    for (std::size_t i = 0; i < game.GetTagCount(); ++i) {
        const std::string value(game.GetTagValue(i));
        if (i < 7 && value == kRosterValues[i]) continue;
        if (!text.empty()) text += " | ";
        text += std::string(game.GetTagName(i)) + "=" + value;
    }
    return text;
}

struct Loaded {
    bool ok;
    std::string message;
    std::string tags;
    std::string tree;
};

// A load is cut short exactly when it loads with warnings, and the game's
// main line exactly when one of them says so.
Loaded Describe(LoadOutcome outcome, const std::string& message, CGame& game) {
    const bool ok = outcome != LoadOutcome::kFailed;
    EXPECT_EQ(outcome == LoadOutcome::kCutShort, ok && !message.empty()) << message;
    if (ok) {
        EXPECT_EQ(game.IsCutShort(), message.find("-- game truncated") != std::string::npos) << message;
    }
    return {ok, message, TagText(game), TreeText(game)};
}

// Loads the first game of the input.
Loaded LoadOne(const std::string& input, std::size_t chunk = CMemorySource::kNoChunkLimit) {
    MemoryParser m(input, chunk);
    CGame game;
    std::string message = "left over";
    return Describe(m.parser.LoadGame(game, message), message, game);
}

// Loads games as the game loop does: what may stand between games is skipped
// before each game, and the first failed load ends the input.
std::vector<Loaded> LoadAll(const std::string& input, std::size_t chunk = CMemorySource::kNoChunkLimit) {
    MemoryParser m(input, chunk);
    std::vector<Loaded> games;
    for (;;) {
        if (!m.parser.SkipBetweenGames()) return games;
        CGame game;
        std::string message;
        games.push_back(Describe(m.parser.LoadGame(game, message), message, game));
        if (!games.back().ok || games.size() > input.size()) return games;
    }
}

std::string Format(const Loaded& g) {
    return std::string(g.ok ? "true" : "false") + "\n  message: " + g.message + "\n  tags:    " + g.tags +
           "\n  tree:    " + g.tree + "\n";
}

std::string Format(const std::vector<Loaded>& games) {
    std::string text;
    for (const Loaded& g : games) text += Format(g);
    return text;
}

struct LoadCase {
    std::string input;
    Loaded expected;
};

void ExpectLoads(const std::vector<LoadCase>& cases) {
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(Format(LoadOne(c.input)), Format(c.expected));
        EXPECT_EQ(Format(LoadOne(c.input, 1)), Format(c.expected)) << "read a byte at a time";
    }
}

// The header that the movetext cases below stand under: the movetext begins
// on line 2.
const std::string H = "[Event \"x\"]\n";
const std::string kEventX = "Event=x";

std::string Warning(int line, const std::string& moveNumber, const std::string& text) {
    return "Warning: Line " + std::to_string(line) + ": Invalid move: " + moveNumber + " \"" + text +
           "\" -- game truncated";
}

std::string VariationWarning(int line, const std::string& moveNumber, const std::string& text) {
    return "Warning: Line " + std::to_string(line) + ": Invalid move: " + moveNumber + " \"" + text +
           "\" -- variation truncated";
}

std::string Error(int line, const std::string& what) { return "Error: Line " + std::to_string(line) + ": " + what; }

const std::string kMissingParen = "Missing ')' after variation";
const std::string kNoHeaders = "No PGN Headers found";
const std::string kBadStart = "Invalid start position";
const std::string kEndOfFile = "Unexpected End-of-file";
const std::string kTooDeep = "Variations nested too deeply";

const std::string kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const std::string kAfterE4Move41 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 41";

}  // namespace

TEST(PgnParser, TagPairs) {
    ExpectLoads({
        {"[Event \"x\"]\n1. e4 e5 2. Nf3 1-0\n", {true, "", kEventX, "e4[e5[Nf3]]"}},
        {"[ Event \"x\" ]\n*", {true, "", kEventX, ""}},
        {"[event \"x\"]\n*", {true, "", kEventX, ""}},
        {"[\"x\"]\n*", {true, "", "InvalidTag=x", ""}},
        {"[]\n*", {true, "", "InvalidTag=", ""}},
        {"[Event \"a\" \"b\"]\n*", {true, "", "Event=a b", ""}},
        {"[Event \"\" \"b\"]\n*", {true, "", "Event=b", ""}},
        // Only a symbol in the first place is a name; the rest of the line,
        // a second tag pair included, is the value.
        {"[Event \"a\"] [Site \"b\"]\n*", {true, "", "Event=a [ Site b", ""}},
        {"[Event Open 2024 ! ]\n*", {true, "", "Event=Open 2024 1", ""}},
        {"[Annotator \"z\"]\n[Site \"s\"]\n*", {true, "", "Site=s | Annotator=z", ""}},
        // A semicolon comment takes the line end with it: the next line joins
        // the pair. Of a CR LF only the CR goes, and the LF ends the pair.
        {"[Event \"x\"] ; note\n[Site \"y\"]\n*", {true, "", "Event=x  note [ Site y", ""}},
        {"[Event \"x\"] ; note\r\n[Site \"y\"]\r\n*", {true, "", "Event=x  note | Site=y", ""}},
        // The end of the input ends a pair as a line end does.
        {"[Event \"x\"]", {true, "", kEventX, ""}},
        {"[Event \"x", {true, "", kEventX, ""}},
        {"[Event \"x\"]\n[Site", {true, "", "Event=x | Site=", ""}},
        // Around the common form: blanks, line ends, escapes, control
        // characters, a long name, and the end of the input right after.
        {"[Event\t\"x\"\t]  \r\n[Site\"y\"]\r*", {true, "", "Event=x | Site=y", ""}},
        {"[Event \"  a b \"]\n*", {true, "", "Event=a b", ""}},
        {"[Event \"a\\\"b\"]\n*", {true, "", "Event=a\"b", ""}},
        {"[Event \"a\tb\"]\n*", {true, "", "Event=a b", ""}},
        {"[Event \"x\"]]\n*", {true, "", kEventX, ""}},
        {"[Event \"x\"]\r", {true, "", kEventX, ""}},
        {"[A_very-long+Name#With=Colons:123 \"\xC3\xA9\x7F\"]\n*",
         {true, "", "A_very-long+Name#With=Colons:123=\xC3\xA9\x7F", ""}},
        // Tag lines after the first, in every form: long names and values,
        // escapes and control characters, blank and escape lines between
        // them, a name set again with a longer and a shorter value.
        {"[Event \"x\"]\n[AVeryLongTagNameOfManyLetters \"0123456789abcdefghij\"]\n[White \"0123456789abcdef\\\\g\"]\n"
         "[Date \"0123456789012345\t7\"]\n*",
         {true, "",
          "Event=x | Date=0123456789012345 7 | White=0123456789abcdef\\g | "
          "AVeryLongTagNameOfManyLetters=0123456789abcdefghij",
          ""}},
        {"[Event \"x\"]\n\n \t[Site \"s\"]\n%[Round \"3\"]\n[Black  \"b\" ]\t\n[event \"a longer value\"]\n[EVENT "
         "\"y\"]\n*",
         {true, "", "Event=y | Site=s | Black=b", ""}},
        // The first token of a game must be "[".
        {"1. e4", {false, Error(1, kNoHeaders), "", ""}},
        {"\n\n  e4 [Event \"x\"]", {false, Error(3, kNoHeaders), "", ""}},
        {"\n\n", {false, Error(3, kEndOfFile), "", ""}},
        {"", {false, Error(1, kEndOfFile), "", ""}},
    });
}

TEST(PgnParser, StartPosition) {
    ExpectLoads({
        // The line of the token after the tag section.
        {"[FEN \"nonsense\"]\n1. e4\n", {false, Error(2, kBadStart), "FEN=nonsense", ""}},
        {"[FEN \"nonsense\"]\n\n\n", {false, Error(4, kBadStart), "FEN=nonsense", ""}},
        {"[fen \"" + kAfterE4 + "\"]\n1... c5 2. Nf3 *", {true, "", "fen=" + kAfterE4, "c5[Nf3]"}},
        {"[FEN \"\"]\n1. e4 *", {true, "", "FEN=", "e4"}},
        {"[FEN \"  \"]\n1. e4 *", {true, "", "FEN=", "e4"}},
    });
}

TEST(PgnParser, Movetext) {
    ExpectLoads({
        // Move numbers and periods are passed over, whatever they say.
        {H + "e4 e5", {true, "", kEventX, "e4[e5]"}},
        {H + "1. e4 1... e5", {true, "", kEventX, "e4[e5]"}},
        {H + "7. e4 3. e5", {true, "", kEventX, "e4[e5]"}},
        // Variations.
        {H + "1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *", {true, "", kEventX, "e4[e5[Nf3] (c5[Nf3])]"}},
        {H + "1. e4 (1. d4) (1. c4) e5", {true, "", kEventX, "e4[e5] (d4) (c4)"}},
        {H + "1. e4 (1. d4 (1. c4) d5) e5", {true, "", kEventX, "e4[e5] (d4[d5]) (c4)"}},
        {H + "1. e4 e5 2. Nf3 (2. Nc3 Nc6 (2... Nf6 3. f4) 3. f4) 2... Nc6",
         {true, "", kEventX, "e4[e5[Nf3[Nc6] (Nc3[Nc6[f4] (Nf6[f4])])]]"}},
        {H + "1. e4 () e5", {true, "", kEventX, "e4[e5] ()"}},
        // Glyphs: the last one at a node wins. Comments: the first one, the
        // one right after the move (an empty one too), even after a
        // variation that branches off there.
        {H + "1. e4 $1 {good} e5", {true, "", kEventX, "e4$1{good}[e5]"}},
        {H + "1. e4 {a} {b}", {true, "", kEventX, "e4{a}"}},
        {H + "1. e4 {} {b}", {true, "", kEventX, "e4"}},
        {H + "1. e4 e5 (1... c5 {x} {y}) {b} {c} 2. Nf3", {true, "", kEventX, "e4[e5{b}[Nf3] (c5{x})]"}},
        {H + "1. e4 {a} e5 (1... c5) {b}", {true, "", kEventX, "e4{a}[e5{b} (c5)]"}},
        {H + "1. e4 $1 $2 !?", {true, "", kEventX, "e4$5"}},
        {H + "1. e4! e5?? 2. Nf3!! Nc6?! 3. Bb5?", {true, "", kEventX, "e4$1[e5$4[Nf3$3[Nc6$6[Bb5$2]]]]"}},
        {H + "{start} ; more\n1. e4", {true, "", kEventX, "{start}e4"}},
        {H + "1. e4 ( {inside} $3 1. d4 ) e5", {true, "", kEventX, "e4[e5] ($3{inside}d4)"}},
        // After ")" the line goes on at the move before the variation.
        {H + "1. e4 e5 (1... c5) $2 {back} 2. Nf3", {true, "", kEventX, "e4[e5$2{back}[Nf3] (c5)]"}},
        // Glyph numbers too large for an int stay at the largest one.
        {H + "1. e4 $2147483647", {true, "", kEventX, "e4$2147483647"}},
        {H + "1. e4 $2147483648", {true, "", kEventX, "e4$2147483647"}},
        {H + "1. e4 $" + std::string(100, '9'), {true, "", kEventX, "e4$2147483647"}},
        {H + "1. e4 $000000000000000000000000000012", {true, "", kEventX, "e4$12"}},
        // A result ends the line it stands in: a variation, or the game.
        {H + "1. e4 e5 (1... c5 *) 2. Nf3", {true, "", kEventX, "e4[e5[Nf3] (c5)]"}},
        {H + "1. e4 e5 (1... c5 1/2-1/2 ) 2. Nf3 0-1 3. Nc3", {true, "", kEventX, "e4[e5[Nf3] (c5)]"}},
        // A variation left open.
        {H + "1. e4 e5 (1... c5", {false, Error(2, kMissingParen), kEventX, "e4[e5 (c5)]"}},
        {H + "1. e4 e5 (1... c5\n\n", {false, Error(4, kMissingParen), kEventX, "e4[e5 (c5)]"}},
        {H + "1. e4 e5 (1... c5 *) 2. Nf3 (2. Nc3 1-0\n\n 3. d4",
         {false, Error(4, kMissingParen), kEventX, "e4[e5[Nf3 (Nc3)] (c5)]"}},
        {H + "1. e4 (1. d4\n\n[Event \"y\"]\n", {false, Error(4, kMissingParen), kEventX, "e4 (d4)"}},
        // A ")" without a variation ends the game.
        {H + "1. e4 ) e5", {true, "", kEventX, "e4"}},
    });
}

TEST(PgnParser, InvalidMoves) {
    ExpectLoads({
        // White's move shows one period, Black's three; the game stays as
        // far as it was read, and the rest up to its result is dropped.
        {H + "\n1. e4 e5 2. Qz9 Nf6 1-0", {true, Warning(3, "2.", "Qz9"), kEventX, "e4[e5]"}},
        {H + "1. e4 Zz9", {true, Warning(2, "1...", "Zz9"), kEventX, "e4"}},
        {H + "1. e4 e5 2. Nf3 {c} (2. Nc3) $1 Ke6",
         {true, Warning(2, "2...", "Ke6"), kEventX, "e4[e5[Nf3$1{c} (Nc3)]]"}},
        {H + "1. e4 e5\n2. Ke3 (2. d4) {x} Nf6", {true, Warning(3, "2.", "Ke3"), kEventX, "e4[e5]"}},
        // Castling with zeros is one move text, refused where castling is not legal.
        {H + "1. 0-0", {true, Warning(2, "1.", "0-0"), kEventX, ""}},
        {H + "1. Nf3 Nf6 2. g3 g6 3. Bg2 Bg7 4. 0-0 0-0 5. d3 *",
         {true, "", kEventX, "Nf3[Nf6[g3[g6[Bg2[Bg7[O-O[O-O[d3]]]]]]]]"}},
        // Other token types are move texts too.
        {H + "1. \"e4\" e5", {true, "", kEventX, "e4[e5]"}},
        {H + "1. e4 <", {true, Warning(2, "1...", "<"), kEventX, "e4"}},
        {H + "1. e4 ]", {true, Warning(2, "1...", "]"), kEventX, "e4"}},
        // The full-move number comes from the position, not from the text.
        {"[FEN \"" + kAfterE4Move41 + "\"]\n1. Zz9", {true, Warning(2, "41...", "Zz9"), "FEN=" + kAfterE4Move41, ""}},
        // Inside a variation only the rest of the variation is skipped, up to
        // its ")", and the game goes on after it.
        {H + "1. e4 (1. d4 Zz9) e5 1-0\n", {true, VariationWarning(2, "1...", "Zz9"), kEventX, "e4[e5] (d4)"}},
        {H + "1. e4 (1. d4 d5 2. Zz9 Nf3 {x} $1 Nf6) e5 *",
         {true, VariationWarning(2, "2.", "Zz9"), kEventX, "e4[e5] (d4[d5])"}},
        // Nested variations in the skipped part are passed over whole, a
        // result inside them too; one at the variation's own level ends it.
        {H + "1. e4 (1. d4 (1. c4 Zz9 (1... e5 *) e6) d5) e5 *",
         {true, VariationWarning(2, "1...", "Zz9"), kEventX, "e4[e5] (d4[d5]) (c4)"}},
        {H + "1. e4 (1. d4 Zz9 (1... e5 *) Nf6 *) e5 *",
         {true, VariationWarning(2, "1...", "Zz9"), kEventX, "e4[e5] (d4)"}},
        {H + "1. e4 (Zz9) e5 *", {true, VariationWarning(2, "1.", "Zz9"), kEventX, "e4[e5] ()"}},
        // Every warning of a game, in input order, the main line's last.
        {H + "1. e4 (1. d4 Zz9) e5 (1... c5 Qq9)\n2. Ke3 Nf6 *",
         {true,
          VariationWarning(2, "1...", "Zz9") + "\n" + VariationWarning(2, "2.", "Qq9") + "\n" + Warning(3, "2.", "Ke3"),
          kEventX, "e4[e5 (c5)] (d4)"}},
        // A "[" or the end of the input met while skipping leaves the
        // variation open, and the error replaces the warning.
        {H + "1. e4 (1. d4 Zz9 e5 1-0\n", {false, Error(3, kMissingParen), kEventX, "e4 (d4)"}},
        {H + "1. e4 (1. d4 Zz9 e5\n[Event \"y\"]", {false, Error(3, kMissingParen), kEventX, "e4 (d4)"}},
        {H + "1. e4 (1. d4 (1. c4 Zz9) d5", {false, Error(2, kMissingParen), kEventX, "e4 (d4[d5]) (c4)"}},
    });
}

// A move already held by a child of the current node is not added again: the
// line goes on at that child, also when it is the first move below a
// variation container. So a main line that repeats a variation opened before
// its first move continues inside that variation.
TEST(PgnParser, MoveHeldByAChildIsFollowedNotAdded) {
    ExpectLoads({
        {H + "(1. d4) 1. d4 d5", {true, "", kEventX, "(d4[d5])"}},
        {H + "(1. d4) (1. d4 Nf6) 1. d4 d5", {true, "", kEventX, "(d4[d5]) (d4[Nf6])"}},
        {H + "(1. d4 d5) 1. d4 d5 2. c4", {true, "", kEventX, "(d4[d5[c4]])"}},
        {H + "(1. d4) 1. e4 e5", {true, "", kEventX, "(d4) e4[e5]"}},
        // Containers hang beside the move before "(", so a later main-line
        // move never meets them, and a variation repeating the main move is a
        // separate node.
        {H + "1. e4 (1. e4 c5) e5", {true, "", kEventX, "e4[e5] (e4[c5])"}},
        {H + "1. e4 e5 (1... e5 2. Nf3) 2. Nf3", {true, "", kEventX, "e4[e5[Nf3] (e5[Nf3])]"}},
    });
}

// A variation before the first move is read from the standard start position
// (the position before the last move of a line that has none), whatever the
// game's start position is; it still hangs below the root.
TEST(PgnParser, VariationBeforeTheFirstMoveStartsFromTheStandardPosition) {
    MemoryParser m("[FEN \"" + kAfterE4 + "\"]\n( 1. d4 d5 ) 1... e5 *");
    CGame game;
    std::string message;
    ASSERT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
    EXPECT_EQ(message, "");
    CGameNode* root = game.GetRoot();
    ASSERT_EQ(root->GetChildCount(), 2);
    auto pos = root->GetFirstChildPosition();
    const CGameNode* container = root->GetNextChild(pos);
    const CGameNode* e5 = root->GetNextChild(pos);
    EXPECT_TRUE(container->GetMove().IsNull());
    ASSERT_EQ(container->GetChildCount(), 1);
    const CGameNode* d4 = container->GetFirstChild();
    EXPECT_EQ(d4->GetMove(), Move::Make(11, 27, 1));  // d2-d4
    ASSERT_EQ(d4->GetChildCount(), 1);
    EXPECT_EQ(d4->GetFirstChild()->GetMove(), Move::Make(51, 35, 1));  // d7-d5
    EXPECT_EQ(e5->GetMove(), Move::Make(52, 36, 1));                   // e7-e5
    EXPECT_EQ(e5->GetChildCount(), 0);
}

// Messages name the line on which the last character read stands. Only line
// feeds count, so with carriage returns alone every message is on line 1.
TEST(PgnParser, LineNumbersWithEachKindOfLineEnd) {
    struct LineCase {
        std::string input;  // with "\n" for each line end
        std::vector<std::string> messages;
        int lines;  // the line of each message with LF or CR LF
    };
    const LineCase cases[] = {
        {"[Event \"x\"]\n[Site \"y\"]\n\n1. e4 e5\n2. Qz9 *\n", {Warning(0, "2.", "Qz9")}, 5},
        {"[Event \"x\"]\n\n1. e4 (1. d4\n\n[Event \"y\"]\n", {Error(0, kMissingParen)}, 5},
        {"[Event \"x\"]\n1. e4 (1. d4\nZz9)\n1... e5 1-0\n\n", {VariationWarning(0, "1...", "Zz9")}, 3},
        {"[Event \"x\"]\n1. e4 (1. d4 Zz9 1-0\n\n[Event \"y\"]\n", {Error(0, kMissingParen)}, 4},
        {"[FEN \"x\"]\n\n\n1. e4\n", {Error(0, kBadStart)}, 4},
        {"\n[Event \"x\"]\n1. e4 *\n\n1. d4\n", {"", Error(0, kNoHeaders)}, 5},
        {"[Event \"x\"]\n1. e4\n[Event \"y\"]\n1. e4 e5 ) [Site\n", {"", "", Error(0, kNoHeaders)}, 4},
    };
    const std::pair<const char*, const char*> lineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    for (const LineCase& c : cases) {
        for (const auto& [name, lineEnd] : lineEnds) {
            std::string input;
            for (char ch : c.input) input += ch == '\n' ? std::string(lineEnd) : std::string(1, ch);
            const int line = std::string(lineEnd) == "\r" ? 1 : c.lines;
            SCOPED_TRACE(std::string(name) + " " + testing::PrintToString(input));
            std::vector<std::string> expected, actual;
            for (const std::string& message : c.messages) {
                std::string text = message;
                if (!text.empty()) text.replace(text.find(" 0:"), 3, " " + std::to_string(line) + ":");
                expected.push_back(text);
            }
            for (const Loaded& g : LoadAll(input)) actual.push_back(g.message);
            EXPECT_EQ(actual, expected);
        }
    }
    // Unexpected End-of-file: 1 plus the line feeds of the input.
    EXPECT_EQ(LoadOne("\n \n\t\n").message, Error(4, kEndOfFile));
    EXPECT_EQ(LoadOne("\r\n \r\n\t\r\n").message, Error(4, kEndOfFile));
    EXPECT_EQ(LoadOne("\r \r\t\r").message, Error(1, kEndOfFile));
}

// Several games from one stream: a game without a result ends at the next
// game's "[", which the next load starts with; the token after a result
// belongs to the next game; a stray ")" ends a game and fails the next load.
TEST(PgnParser, GamesInARow) {
    const std::string input =
        "[Event \"a\"]\n1. e4 e5 1-0 [Event \"b\"]\n"  // b starts on the result's line
        "1. d4\n"
        "[Event \"c\"][Site \"s\"]\n"  // no result before it; one tag
        "1. c4 Zz9 e5 (1. e4) 2. Nf3\n"
        "[Event \"d\"]\n"  // ends the skipped rest of c
        "{note} 1. Nf3 $2 ) 1. e4\n";
    const std::vector<Loaded> expected = {
        {true, "", "Event=a", "e4[e5]"},
        {true, "", "Event=b", "d4"},
        {true, Warning(5, "1...", "Zz9"), "Event=c [ Site s", "c4"},
        {true, "", "Event=d", "{note}Nf3$2"},
        {false, Error(7, kNoHeaders), "", ""},
    };
    EXPECT_EQ(Format(LoadAll(input)), Format(expected));

    // The token after a result is left for the next load.
    EXPECT_EQ(Format(LoadAll("[Event \"a\"]\n1. e4 1-0 1. d4\n")),
              Format(std::vector<Loaded>{{true, "", "Event=a", "e4"}, {false, Error(2, kNoHeaders), "", ""}}));
}

// Between games the loader passes over white space, byte-order marks (files
// joined by cat keep theirs) and escape lines; anything else starts a game,
// a broken mark included.
TEST(PgnParser, WhatStandsBetweenGames) {
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(Format(LoadAll("%x\n[Event \"a\"]\n1. e4 *\n\n" + bom + "%y\n " + bom + bom + "[Event \"b\"]\n*\n%end")),
              Format(std::vector<Loaded>{{true, "", "Event=a", "e4"}, {true, "", "Event=b", ""}}));
    EXPECT_EQ(Format(LoadAll("%only escape lines\r%and\r\n" + bom)), "");
    EXPECT_EQ(Format(LoadAll("[Event \"a\"]\n*\n\xEF\xBB[Event \"b\"]\n")),
              Format(std::vector<Loaded>{{true, "", "Event=a", ""}, {false, Error(3, kNoHeaders), "", ""}}));
    // "%" that is not first on its line is no escape line.
    EXPECT_EQ(Format(LoadAll("[Event \"a\"]\n*\n %x\n")),
              Format(std::vector<Loaded>{{true, "", "Event=a", ""}, {false, Error(3, kNoHeaders), "", ""}}));
}

// Long runs between games, larger than the reader's buffer, of every kind
// of blank, escape lines and byte-order marks among them: passed over, and
// the lines still counted, whatever the reads cut.
TEST(PgnParser, LongRunsBetweenGamesKeepTheLineCount) {
    const std::string bom = "\xEF\xBB\xBF";
    std::string run;
    for (int i = 0; i < 3000; ++i) {
        run += std::string(i % 7, '\0') + " \t\n" + std::string(i % 40, '\n') + "\r\n\v\f";
        if (i % 97 == 0) run += "\n%escape line [Event \"x\"] {\r\n";
        if (i % 89 == 0) run += bom;
    }
    run += std::string(100000, '\0') + std::string(70000, '\n');
    const std::string input = run + "[Event \"a\"]\n1. e4 *\n" + run + "[Event \"b\"]\n*\n" + run + "1. d4\n";
    // The last line, where the third game fails.
    const int line = static_cast<int>(std::count(input.begin(), input.end(), '\n'));
    for (const std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{7}, std::size_t{4093}}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Format(LoadAll(input, chunk)), Format(std::vector<Loaded>{{true, "", "Event=a", "e4"},
                                                                            {true, "", "Event=b", ""},
                                                                            {false, Error(line, kNoHeaders), "", ""}}));
    }
}

namespace {

// Movetext that opens `depth` variations, each inside the one before and each
// branching off its own second move, so that the tree gets deeper with every
// level: "m0 m1 ( m1 m2 ( m2 m3 ( ... ) ) )" with knights going back and forth.
std::string NestedVariations(int depth) {
    static const char* const kShuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string text = H;
    for (int level = 0; level < depth; ++level) {
        text += kShuffle[level % 4];
        text += ' ';
        text += kShuffle[(level + 1) % 4];
        text += " (";
    }
    text += kShuffle[depth % 4];
    text += ' ';
    text += kShuffle[(depth + 1) % 4];
    text += std::string(depth, ')') + " *\n";
    return text;
}

}  // namespace

TEST(PgnParser, DeepNestingLoadsUpToTheLimit) {
    const int depth = 1000;
    MemoryParser m(NestedVariations(depth));
    CGame game;
    std::string message;
    ASSERT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
    EXPECT_EQ(message, "");
    // Down the chain: a move node whose second child is the container of the
    // next level, holding that level's first move.
    const CGameNode* node = game.GetRoot()->GetFirstChild();
    int levels = 0;
    while (node != nullptr && node->GetChildCount() == 2) {
        auto pos = node->GetFirstChildPosition();
        const CGameNode* second = node->GetNextChild(pos);
        EXPECT_EQ(second->GetChildCount(), 0);
        const CGameNode* container = node->GetNextChild(pos);
        ASSERT_TRUE(container->GetMove().IsNull());
        ASSERT_EQ(container->GetChildCount(), 1);
        EXPECT_EQ(container->GetFirstChild()->GetMove(), second->GetMove());
        node = container->GetFirstChild();
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetChildCount(), 1);  // the innermost line's two moves
}

TEST(PgnParser, NestingBeyondTheLimitFailsTheLoad) {
    {
        MemoryParser m(NestedVariations(CPgnParser::kMaxVariationDepth));
        CGame game;
        std::string message;
        EXPECT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
        EXPECT_EQ(message, "");
    }
    MemoryParser m(NestedVariations(CPgnParser::kMaxVariationDepth + 1));
    CGame game;
    std::string message;
    EXPECT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kFailed);
    EXPECT_EQ(message, Error(2, kTooDeep));
    // Bare parentheses, which all hang below the root, count the same.
    MemoryParser bare(H + std::string(CPgnParser::kMaxVariationDepth + 1, '(') + "\n");
    CGame flat;
    EXPECT_EQ(bare.parser.LoadGame(flat, message), LoadOutcome::kFailed);
    EXPECT_EQ(message, Error(2, kTooDeep));
    EXPECT_EQ(flat.GetRoot()->GetChildCount(), CPgnParser::kMaxVariationDepth);
}

// The record of a game is reused for the next one: the comment before the
// first move of each game is that game's own.
TEST(PgnParser, EachGameHasItsOwnRootComment) {
    MemoryParser m(
        "[Event \"a\"]\n{first game} 1. e4 *\n\n[Event \"b\"]\n{second game} 1. d4 *\n\n[Event \"c\"]\n1. c4 *\n");
    CGame game;
    std::string message;
    ASSERT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
    EXPECT_EQ(TreeText(game), "{first game}e4");
    game.Reset();
    ASSERT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
    EXPECT_EQ(TreeText(game), "{second game}d4");
    game.Reset();
    ASSERT_EQ(m.parser.LoadGame(game, message), LoadOutcome::kLoaded);
    EXPECT_EQ(TreeText(game), "c4");
}

// What the end of the input cuts off, as the game loop takes it after each
// load and after the skip that follows a failed one: the warning and whether
// something was left open. Read whole and a byte at a time, where the
// comment or string meets the end of the input outside the stream's buffer.
TEST(PgnParser, WhatTheEndOfTheInputCutsOff) {
    struct Case {
        std::string input;
        std::string warning;  // after the game, or after the skip when the load failed
        bool unclosed;
    };
    const auto open = [](int line, const char* what, int opened) {
        return "Warning: Line " + std::to_string(line) + ": " + what + " opened on line " + std::to_string(opened) +
               " is not closed at the end of the input";
    };
    const auto noResult = [](int line) {
        return "Warning: Line " + std::to_string(line) + ": The input ends before the game's result";
    };
    const Case cases[] = {
        {H + "1. e4 *\n", "", false},
        {H + "1. e4 {a\nb\n\nc", open(5, "Comment", 2), true},
        {H + "1. e4 {a} e5 {", open(2, "Comment", 2), true},
        {H + "1. e4 \"ab", open(2, "String", 2), true},
        {H + "1. e4 \"ab\\", open(2, "String", 2), true},
        {H + "1. e4 \"ab\n", noResult(3), false},  // closed by its line end
        {H + "[Site \"ab", open(2, "Tag pair", 2), true},
        {H + "[Site \"ab\"", open(2, "Tag pair", 2), true},
        {H + "[Site {ab\n\n", open(4, "Comment", 2), true},  // the comment is what runs on
        {H + "[Site \"ab\"]", noResult(2), false},
        {H + "[Site \"ab\"] junk", noResult(2), false},  // its "]" is there
        {H + "1. e4 e5", noResult(2), false},
        {H + "1. e4 (1. d4) e5\n\n", noResult(4), false},
        {H + "1. e4 Zz9 e5", noResult(2), false},  // after the invalid move too
        {H + "1. e4 e5\n[Event \"y\"]\n1. d4 *", "", false},
        // A failed load, then the skip after it.
        {H + "1. e4 (1. d4 {x", open(2, "Comment", 2), true},
        {H + "[FEN \"?\"]\n1. e4 {x\n[Event \"y\"]\n", open(5, "Comment", 3), true},
        {H + "[FEN \"?\"]\n1. e4 \"x", open(3, "String", 3), true},
        {H + "[FEN \"?\"]\n1. e4", "", false},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{1}}) {
            SCOPED_TRACE(testing::PrintToString(c.input) + " in reads of " + std::to_string(chunk));
            MemoryParser m(c.input, chunk);
            std::string warning;
            bool unclosed = false;
            // As the game loop reads: every game, and the skip after a failure.
            while (m.parser.SkipBetweenGames()) {
                CGame game;
                std::string message;
                const bool failed = m.parser.LoadGame(game, message) == LoadOutcome::kFailed;
                if (m.parser.HasInputEndWarning()) warning = m.parser.TakeInputEndWarning(unclosed);
                if (failed) {
                    m.parser.SkipToTagLine();
                    if (m.parser.HasInputEndWarning()) warning = m.parser.TakeInputEndWarning(unclosed);
                }
                EXPECT_FALSE(m.parser.HasInputEndWarning());
            }
            EXPECT_EQ(warning, c.warning);
            EXPECT_EQ(unclosed, c.unclosed);
        }
    }
}
