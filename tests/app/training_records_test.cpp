// The pieces of the training records: the game's result, RFC 4180 fields,
// the labels of -g, and the two record layouts.
#include "app/training_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pgn/game.h"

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

std::string Plain(const TrainingRecord& record) {
    char text[kRecordRoom];
    return std::string(text, WritePlainRecord(text, record));
}

std::string Row(const TrainingRecord& record, std::string_view labels = {}) {
    std::string text(kRecordRoom + labels.size(), '\0');
    text.resize(static_cast<std::size_t>(WriteCsvRow(text.data(), record, labels) - text.data()));
    return text;
}

TEST(TrainingRecords, Layouts) {
    const char* fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    const TrainingRecord record{fen, 1, "e5", "e7e5", -35, -1};
    EXPECT_EQ(Plain(record), std::string("fen ") + fen + "\nmove e7e5\nscore -35\nply 1\nresult -1\ne");
    EXPECT_EQ(Row(record), std::string(fen) + ",1,e5,e7e5,-35,-1");
    EXPECT_EQ(Row(record, ",3,a,b,c,d,e"), std::string(fen) + ",1,e5,e7e5,-35,-1,3,a,b,c,d,e");
    // A leaf, no score, no result.
    const TrainingRecord leaf{fen, 4294967293, "", "", std::nullopt, std::nullopt};
    EXPECT_EQ(Row(leaf), std::string(fen) + ",4294967293,,,,");
    const TrainingRecord mate{fen, 1, "Qh4#", "d8h4", 31999, 0};
    EXPECT_EQ(Row(mate), std::string(fen) + ",1,Qh4#,d8h4,31999,0");
}

}  // namespace
