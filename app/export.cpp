#include "app/export.h"

#include <cstdio>
#include <vector>

namespace {

struct PendingNode {
    int depth;
    CGameNode* node;
    CPosition position;
};

void AppendEpdLine(std::string& line, int depth, const CPosition& position, CGameNode* node, CMoveFrame& moves) {
    position.AppendFenPosition(line);
    char counters[64];
    std::snprintf(counters, sizeof counters, " fmvn %d; hmvc %d;", position.GetFullMoveNumber(),
                  position.GetHalfMoveClock());
    line += counters;

    moves.Clear();
    node->CollectChildMoves(moves);
    const int count = moves.GetCount();
    int i = 0;
    if (depth == 0 && count > 0) {
        line += " pm ";
        position.AppendSan(line, moves.GetAt(0));
        line += ';';
        i = 1;
    }
    if (i < count) {
        line += " vm";
        for (; i < count; ++i) {
            line += ' ';
            position.AppendSan(line, moves.GetAt(i));
        }
        line += ';';
    }
}

}  // namespace

void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console) {
    std::vector<PendingNode> pending;
    pending.push_back(PendingNode{depth, node, position});
    std::vector<CGameNode*> variations;
    CMoveList list(256, 2);
    CMoveFrame moves(list, 0);
    std::string line;

    while (!pending.empty() && console.IsOk()) {
        const PendingNode item = pending.back();
        pending.pop_back();
        const CPosition& here = item.position;

        const bool sideShown = here.IsWhiteToMove() ? options->showWhiteToMove : options->showBlackToMove;
        const bool hasChildren = item.node->GetChildCount() > 0;
        if (sideShown && (hasChildren || options->includeLeaves)) {
            line.clear();
            if (options->epdOutput)
                AppendEpdLine(line, item.depth, here, item.node, moves);
            else
                here.AppendFen(line);
            console.WriteLine(line);
        }

        CGameNode* main = item.node->GetFirstChild();
        if (main == nullptr) continue;
        // Pushed first, so that it comes out after the variations.
        pending.push_back(PendingNode{item.depth, main, here});
        pending.back().position.MakeMove(main->GetMove());

        if (!options->includeVariations) continue;
        variations.clear();
        auto cursor = item.node->GetFirstChildPosition();
        item.node->GetNextChild(cursor);  // the main continuation
        while (cursor != nullptr) {
            CGameNode* child = item.node->GetNextChild(cursor);
            if (child->GetMove().IsNull() && child->GetFirstChild() != nullptr) child = child->GetFirstChild();
            variations.push_back(child);
        }
        for (auto it = variations.rbegin(); it != variations.rend(); ++it) {
            pending.push_back(PendingNode{item.depth + 1, *it, here});
            pending.back().position.MakeMove((*it)->GetMove());
        }
    }
}
