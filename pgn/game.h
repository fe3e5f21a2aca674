// CGame: one game as read from a PGN file: its tag pairs and its game tree.
//
// Tags are kept in the order in which each name was first set, the seven-tag
// roster (Event, Site, Date, Round, White, Black, Result) first. Names are
// compared ignoring the case of ASCII letters; other bytes must match exactly.
// A name occurs at most once: setting a stored name replaces its value and
// keeps the stored spelling.
//
// The strings of a game's tags keep their storage for the next game read into
// the same record, so that the tags of ordinary games need no heap memory once
// the first games are read.
//
// Lookups are a linear scan while a game has few tags, which is all but
// always; a game with many tags gets an index on the case-folded names so that
// reading it stays linear in the number of tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
    int FindTag(const std::string& name) const;
    // Replaces the value of a stored name, or appends the pair.
    void SetTag(const std::string& name, const std::string& value);
    // The value of the stored name equal to `name` ignoring case, or "".
    std::string GetTag(const std::string& name) const;
    // The same for a tag that was set, "" for one that holds the roster's
    // default value only ("????.??.??" for an absent Date, "*" for an
    // absent Result).
    std::string GetGivenTag(const std::string& name) const;

    // The result token that ended the game's movetext ("1-0", "0-1",
    // "1/2-1/2" or "*"), or "" when the movetext ended otherwise.
    const std::string& GetMovetextResult() const { return m_strMovetextResult; }
    void SetMovetextResult(const std::string& result) { m_strMovetextResult = result; }
    // Whether the main branch was cut short at an invalid move (the rest of
    // the game not read); a variation cut short leaves the game whole.
    bool IsCutShort() const { return m_bCutShort; }
    void SetCutShort() { m_bCutShort = true; }

    const std::vector<std::string>& GetTagNames() const { return m_astrTagNames; }
    const std::vector<std::string>& GetTagValues() const { return m_astrTagValues; }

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

    void BuildIndex();
    // An empty string for a new tag, with the storage of a spare one if any.
    std::string TakeSpare();

    // Strings of the tags of earlier games, at most kMaxSpare of them and
    // none with more than kMaxSpareCapacity bytes of storage.
    static constexpr std::size_t kMaxSpare = 64;
    static constexpr std::size_t kMaxSpareCapacity = 1024;

    // Case-folded name -> index, filled only beyond kIndexThreshold tags.
    std::unordered_map<std::string, int> m_tagIndex;
    // Bit NameBit(name) of every stored name: a name whose bit is clear is
    // not stored, and is known so without a look at the names.
    std::uint64_t m_nNameBits = 0;
    // The tag after the one that SetTag set last.
    std::size_t m_nNextTag = 0;
    std::vector<std::string> m_astrTagNames;
    std::vector<std::string> m_astrTagValues;
    std::vector<std::string> m_astrSpare;
    // Bit i set when the roster's tag i was set after the roster was made.
    unsigned m_nRosterGiven = 0;
    std::string m_strMovetextResult;
    bool m_bCutShort = false;
    // The start position, once ReadStartPosition has read it.
    CPosition m_start;
    bool m_bStartRead = false;
    CLineBuffer m_lines;
    CNodePool m_nodePool{sizeof(CGameNode)};  // before the root, whose nodes it holds
    CGameNode m_root;
};
