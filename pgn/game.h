// CGame: one game as read from a PGN file: its tag pairs and its game tree.
//
// Tags are kept in the order in which each name was first set, the seven-tag
// roster (Event, Site, Date, Round, White, Black, Result) first. Names are
// compared ignoring the case of ASCII letters; other bytes must match exactly.
// A name occurs at most once: setting a stored name replaces its value and
// keeps the stored spelling.
//
// The text of a game's tags (the names after the roster, and every value
// set) is stored in one buffer of the game's own, which keeps its storage for
// the next game read into the same record: the tags of ordinary games need no
// heap memory once the first games are read, and a Reset sets back a few
// sizes. The names and values are handed out as views of that buffer, good
// until the next SetTag or Reset.
//
// Each name falls in one of 64 slots by its length and its first and last
// letters, and the slot tells the first tag stored there: most names that are
// not stored are known so at once, and most that are, found at once. Past that
// first tag, lookups are a linear scan while a game has few tags, which is
// all but always, over a key of each name (its first eight bytes in lower
// case) that settles most comparisons at once; a game with many tags gets an
// index on the case-folded names so that reading it stays linear in the
// number of tags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chess/position.h"
#include "platform/line_buffer.h"
#include "tree/game_node.h"
#include "tree/node_pool.h"

class CGame {
public:
    // The roster with its default values and a root without children.
    CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Back to the roster alone, and deletes every node below the root.
    void Reset();
    // Reset, and the storage kept for later games given back to the heap:
    // after memory ran out.
    void ReleaseStorage();

    // Index of the stored name equal to `name` ignoring case, or -1.
    int FindTag(std::string_view name) const;
    // Replaces the value of a stored name, or appends the pair. Neither may
    // be a view of this game's own tags.
    void SetTag(std::string_view name, std::string_view value);
    // The value of the stored name equal to `name` ignoring case, or "".
    std::string GetTag(std::string_view name) const;
    // The same for a tag that was set, "" for one that holds the roster's
    // default value only ("????.??.??" for an absent Date, "*" for an
    // absent Result).
    std::string GetGivenTag(std::string_view name) const;

    // The tags in their order: how many, and the name and value of each.
    std::size_t GetTagCount() const { return m_tags.size(); }
    std::string_view GetTagName(std::size_t index) const;
    std::string_view GetTagValue(std::size_t index) const;

    // The result token that ended the game's movetext ("1-0", "0-1",
    // "1/2-1/2" or "*"), or "" when the movetext ended otherwise.
    const std::string& GetMovetextResult() const { return m_strMovetextResult; }
    void SetMovetextResult(const std::string& result) { m_strMovetextResult = result; }
    // Whether the main branch was cut short at an invalid move (the rest of
    // the game not read); a variation cut short leaves the game whole.
    bool IsCutShort() const { return m_bCutShort; }
    void SetCutShort() { m_bCutShort = true; }

    // What the tags of the game say of where its moves start.
    enum class StartProblem {
        kNone,
        kUnsupportedVariant,  // the "Variant" tag names a game this program does not play
        kInvalidPosition,     // the "FEN" tag holds no position the rules accept
    };
    // Reads the game's rules and start position from its tags, once the tag
    // section is read: the standard start position, or the one of a
    // non-empty "FEN" tag, by the rules of standard chess or of Chess960 (see
    // pgn/variant.h). GetStartPosition gives it from then on, until Reset.
    StartProblem ReadStartPosition();

    // The start position that ReadStartPosition read; before that (or when
    // it found a problem), the one the tags give as they stand, the
    // standard start position when they give none.
    CPosition GetStartPosition() const;

    CGameNode* GetRoot() { return &m_root; }
    // The lines of the game written while it loads (see CMainBranchWriter),
    // before they go out; emptied by Reset.
    CLineBuffer& GetLines() { return m_lines; }
    // Where the nodes of this game's tree are made: kept by the game, and
    // reused after Reset for the tree of the next game read into it.
    CNodePool* GetNodePool() { return &m_nodePool; }

private:
    // Number of tags above which the index is kept.
    static constexpr std::size_t kIndexThreshold = 32;
    // The value offset of a roster tag that holds its default value.
    static constexpr std::size_t kDefaultValue = ~std::size_t{0};

    // One tag: where its name (after the roster) and its value stand in
    // m_pText, and the key of its name.
    struct Tag {
        std::uint64_t key;
        std::size_t nameAt;
        std::size_t nameSize;
        std::size_t valueAt;
        std::size_t valueSize;
    };
    static const Tag kRosterTags[7];

    // The index of the stored name of that key equal to `name`, or -1.
    int FindTag(std::string_view name, std::uint64_t key) const;
    bool IsNamed(std::size_t index, std::uint64_t key, std::string_view name) const;
    void BuildIndex();
    // Offset in m_pText of a copy of `text` appended to it.
    std::size_t Store(std::string_view text);
    // Room for `more` bytes after the text, or std::bad_alloc.
    void GrowText(std::size_t more);

    // Case-folded name -> index, filled only beyond kIndexThreshold tags.
    std::unordered_map<std::string, int> m_tagIndex;
    // By NameSlot(name), 1 + the index of the first stored name in that
    // slot (kManySlotTag for any index from kManySlotTag - 1 on), or 0 when
    // none is: a name whose slot holds 0 is not stored, and is known so
    // without a look at the names.
    static constexpr std::size_t kManySlotTag = 255;
    std::array<std::uint8_t, 64> m_aSlotTag;
    // The tag after the one that SetTag set last.
    std::size_t m_nNextTag = 0;
    std::vector<Tag> m_tags;
    // The text of the tags, as Tag tells where.
    std::unique_ptr<char[]> m_pText;
    std::size_t m_nTextSize = 0;
    std::size_t m_nTextCapacity = 0;
    std::string m_strMovetextResult;
    bool m_bCutShort = false;
    // The start position, once ReadStartPosition has read it.
    CPosition m_start;
    bool m_bStartRead = false;
    CLineBuffer m_lines;
    CNodePool m_nodePool{sizeof(CGameNode)};  // before the root, whose nodes it holds
    CGameNode m_root;
};
