// CDecodedBlocks: units read in their order, each once it ends (up to the
// hold), a failed unit's kept bytes dropped, the budget that keeps all but
// the oldest unit waiting, and a close that wakes every waiting thread.
#include "platform/decoded_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr CDecodedBlocks::Limits kLimits{16, 64, 128};

void Put(CDecodedBlocks& blocks, CDecodedBlocks::Unit* unit, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        std::size_t room = 0;
        char* space = blocks.Space(unit, room);
        ASSERT_NE(space, nullptr);
        const std::size_t n = std::min(room, bytes.size() - done);
        bytes.copy(space, n, done);
        blocks.Produced(unit, n);
        done += n;
    }
}

std::string ReadAll(CDecodedBlocks& blocks, std::string& error, std::size_t bufferSize = 10) {
    std::string all;
    std::string buffer(bufferSize, '\0');
    for (std::size_t n; (n = blocks.Read(buffer.data(), buffer.size(), error)) != 0;) all.append(buffer.data(), n);
    return all;
}

std::string Text(std::size_t size, char first) {
    std::string text(size, first);
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 26);
    return text;
}

TEST(DecodedBlocks, UnitsInTheirOrder) {
    CDecodedBlocks blocks(kLimits);
    CDecodedBlocks::Unit* first = blocks.NewUnit();
    CDecodedBlocks::Unit* second = blocks.NewUnit();
    CDecodedBlocks::Unit* empty = blocks.NewUnit();
    // Filled and ended in another order than their own.
    Put(blocks, second, Text(50, 'a'));
    blocks.End(second);
    blocks.End(empty);
    Put(blocks, first, Text(40, 'A'));
    blocks.End(first);
    blocks.Finish();
    std::string error;
    EXPECT_EQ(ReadAll(blocks, error), Text(40, 'A') + Text(50, 'a'));
    EXPECT_EQ(error, "");
}

// The bytes a failed unit kept back are never read, nor the units after it;
// those before it are.
TEST(DecodedBlocks, FailedUnitKeepsNothing) {
    CDecodedBlocks blocks(kLimits);
    CDecodedBlocks::Unit* first = blocks.NewUnit();
    CDecodedBlocks::Unit* failing = blocks.NewUnit();
    CDecodedBlocks::Unit* after = blocks.NewUnit();
    Put(blocks, after, "after");
    blocks.End(after);
    Put(blocks, failing, Text(60, 'x'));  // within the hold: kept back
    blocks.Fail(failing, "corrupt");
    Put(blocks, first, "first");
    blocks.End(first);
    std::string error;
    EXPECT_EQ(ReadAll(blocks, error), "first");
    EXPECT_EQ(error, "corrupt");
    // A unit after the failure gets no room, and no new unit comes.
    std::size_t room = 0;
    EXPECT_EQ(blocks.Space(after, room), nullptr);
    EXPECT_EQ(blocks.NewUnit(), nullptr);
}

// Beyond the hold a unit's bytes are read as they come: a failure after
// that drops only what came after the last release.
TEST(DecodedBlocks, LargeUnitReadBeforeItEnds) {
    CDecodedBlocks blocks(kLimits);
    CDecodedBlocks::Unit* unit = blocks.NewUnit();
    const std::string text = Text(65, 'a');
    Put(blocks, unit, text);  // one byte beyond the hold: all released
    std::string buffer(10, '\0');
    std::string error;
    EXPECT_EQ(blocks.Read(buffer.data(), buffer.size(), error), 10u);
    std::size_t room = 0;
    char* space = blocks.Space(unit, room);
    space[0] = '!';
    space[1] = '?';
    blocks.Produced(unit, 2);  // released at once: the unit is past its hold
    blocks.Fail(unit, "truncated");
    EXPECT_EQ(ReadAll(blocks, error), text.substr(10) + "!?");
    EXPECT_EQ(error, "truncated");
}

// The oldest unit always has room; the others wait for the budget, which
// the reader frees. Several producers at once, the reader on this thread.
TEST(DecodedBlocks, BudgetWaitsForTheReader) {
    CDecodedBlocks blocks(kLimits);
    std::vector<CDecodedBlocks::Unit*> units;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        units.push_back(blocks.NewUnit());
        expected += Text(20 + 7 * i, static_cast<char>('A' + i));
    }
    blocks.Finish();
    std::vector<std::thread> producers;
    for (int lane = 0; lane < 3; ++lane) {
        producers.emplace_back([&, lane] {
            for (int i = lane; i < 12; i += 3) {
                Put(blocks, units[i], Text(20 + 7 * i, static_cast<char>('A' + i)));
                blocks.End(units[i]);
            }
        });
    }
    std::string error;
    EXPECT_EQ(ReadAll(blocks, error, 7), expected);
    for (std::thread& producer : producers) producer.join();
}

// Closing wakes a producer that waits for room and the reader, and gives
// them nothing more.
TEST(DecodedBlocks, CloseWakesEveryone) {
    CDecodedBlocks blocks(kLimits);
    CDecodedBlocks::Unit* first = blocks.NewUnit();
    CDecodedBlocks::Unit* second = blocks.NewUnit();
    Put(blocks, first, Text(80, 'a'));  // the oldest, up to its room
    bool gotNull = false;
    std::thread producer([&] {
        std::string bytes = Text(200, 'b');
        for (;;) {
            std::size_t room = 0;
            char* space = blocks.Space(second, room);
            if (space == nullptr) {
                gotNull = true;
                return;
            }
            blocks.Produced(second, std::min(room, std::size_t{16}));
        }
    });
    blocks.Close();
    producer.join();
    EXPECT_TRUE(gotNull);
    std::string error;
    char buffer[10];
    EXPECT_EQ(blocks.Read(buffer, sizeof buffer, error), 0u);
    EXPECT_EQ(blocks.NewUnit(), nullptr);
}

}  // namespace
