// The pieces of the training records: the game's result, RFC 4180 fields,
// the labels of -g, and the two record layouts.
#include "app/training_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/test_sources.h"
#include "chess/fen_writer.h"
#include "chess/position.h"
#include "pgn/game.h"
#include "platform/console.h"

namespace {

TEST(TrainingRecords, ResultFromTheTagThenTheMovetext) {
    const struct {
        const char* tag;  // null: absent
        const char* token;
        std::optional<int> result;
    } cases[] = {
        {"1-0", "", 1},           {"0-1", "1-0", -1},  // the tag wins
        {"1/2-1/2", "", 0},       {"*", "0-1", -1},           {nullptr, "1/2-1/2", 0},
        {"", "1-0", 1},           {"1-0 ", "", std::nullopt},  // tags are compared as they stand, trimmed when read
        {"*", "*", std::nullopt}, {"?", "", std::nullopt},    {nullptr, "", std::nullopt},
    };
    for (const auto& c : cases) {
        CGame game;
        if (c.tag != nullptr) game.SetTag("Result", c.tag);
        game.SetMovetextResult(c.token);
        EXPECT_EQ(GameResult(game), c.result) << (c.tag ? c.tag : "(absent)") << " / " << c.token;
    }
    EXPECT_EQ(ResultForSideToMove(1, true), 1);
    EXPECT_EQ(ResultForSideToMove(1, false), -1);
    EXPECT_EQ(ResultForSideToMove(-1, false), 1);
    EXPECT_EQ(ResultForSideToMove(0, false), 0);
}

TEST(TrainingRecords, CsvFieldsQuotedWhereTheyMustBe) {
    const struct {
        const char* field;
        const char* written;
    } cases[] = {
        {"Carlsen, Magnus", "\"Carlsen, Magnus\""},
        {"plain", "plain"},
        {"", ""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"tab\tand ;", "tab\tand ;"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        std::string out = "x,";
        AppendCsvField(out, c.field);
        EXPECT_EQ(out, std::string("x,") + c.written) << c.field;
    }
}

TEST(TrainingRecords, LabelsOfAGame) {
    CGame game;
    game.SetTag("White", "Carlsen, Magnus");
    game.SetTag("Black", "Nepo \"Ian\"");
    game.SetTag("Site", "");
    game.SetTag("Date", "2021.12.03");
    EXPECT_EQ(CsvGameLabels(6, game), ",6,\"Carlsen, Magnus\",\"Nepo \"\"Ian\"\"\",?,?,2021.12.03");
    EXPECT_EQ(CsvGameLabels(12345678901, CGame()), ",12345678901,?,?,?,?,?");
    EXPECT_EQ(CsvHeader(false), "fen,ply,move,uci,score,result");
    EXPECT_EQ(CsvHeader(true), "fen,ply,move,uci,score,result,game,white,black,event,site,date");
}

CPosition AfterE4() {
    CPosition position;
    Move e4;
    EXPECT_TRUE(position.SanToMove("e4", e4));
    position.MakeMove(e4);
    return position;
}

TEST(TrainingRecords, Layouts) {
    const CPosition position = AfterE4();
    const CheckFacts check = position.GetCheckFacts();
    Move e5, qh4;
    ASSERT_TRUE(position.SanToMove("e5", e5));
    CFenWriter fen;
    CRecordWriter writer(fen);
    char text[CRecordWriter::kRoom + 16];
    auto plain = [&](const CRecordWriter::Position& record) {
        return std::string(text, writer.WritePlain(text, record));
    };
    auto csv = [&](const CRecordWriter::Position& record, std::string_view labels = {}) {
        return std::string(text, writer.WriteCsv(text, record, labels));
    };
    const std::string fenText = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    EXPECT_EQ(plain({position, position, check, e5, -35, -1}),
              "fen " + fenText + "\nmove e7e5\nscore -35\nply 1\nresult -1\ne");
    EXPECT_EQ(csv({position, position, check, e5, -35, -1}), fenText + ",1,e5,e7e5,-35,-1");
    EXPECT_EQ(csv({position, position, check, e5, -35, -1}, ",3,a,b,c,d,e"), fenText + ",1,e5,e7e5,-35,-1,3,a,b,c,d,e");
    // A leaf, no score, no result.
    EXPECT_EQ(csv({position, position, check, Move(), std::nullopt, std::nullopt}), fenText + ",1,,,,");
    // The FEN text is that of the position shown, the rest of the position.
    CPosition shown = position;
    shown.fullMoveNumber = 40;
    EXPECT_EQ(csv({shown, position, check, e5, 0, 0}),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 40,1,e5,e7e5,0,0");
    // Mate: the SAN with its mark, a score of a mate in one.
    CPosition fool;
    ASSERT_TRUE(fool.SetFromFen("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2"));
    ASSERT_TRUE(fool.SanToMove("Qh4#", qh4));
    EXPECT_EQ(csv({fool, fool, fool.GetCheckFacts(), qh4, 31999, 1}),
              "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2,3,Qh4#,d8h4,31999,1");
}

// Where a threaded run writes out a segment's rows: the game's number after
// the sixth comma of each line, short and long lines alike.
TEST(TrainingRecords, GameNumbersPutInWhereRowsAreWrittenOut) {
    CapturedStream out, err;
    const std::string longTag(CConsole::kLongLine, 'x');
    {
        CConsole console(out.Fd(), err.Fd());
        CCsvGameNumbers numbers;
        numbers.WriteLines("f,1,e4,e2e4,,1,,a,b,?,?,?\nf,2,e5,e7e5,,-1,,a,b,?,?,?\n", 7, console);
        numbers.WriteLongLine("f,3,,,,1,," + longTag, 12345678901, console);
        // A line just short of a long one, made long by its number.
        numbers.WriteLines("f,4,,,,1,," + longTag.substr(0, CConsole::kLongLine - 12) + "\n", 42, console);
        console.Flush();
    }
    EXPECT_EQ(out.Text(), "f,1,e4,e2e4,,1,7,a,b,?,?,?\nf,2,e5,e7e5,,-1,7,a,b,?,?,?\nf,3,,,,1,12345678901," + longTag +
                              "\nf,4,,,,1,42," + longTag.substr(0, CConsole::kLongLine - 12) + "\n");
    EXPECT_EQ(err.Text(), "");
    ExportOptions options;
    EXPECT_EQ(LineResolverFor(options), nullptr);
    options.training = TrainingFormat::kCsv;
    EXPECT_EQ(LineResolverFor(options), nullptr);
    options.gameLabels = true;
    EXPECT_NE(LineResolverFor(options), nullptr);
}

}  // namespace
