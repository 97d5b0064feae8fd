#pragma once
// A two-dimensional R-tree (Guttman, quadratic split) mapping axis-aligned
// rectangles to data pointers. The collision index keeps its instance
// boxes in these. Nodes come from pages of a pool and go back to a free
// list, so after the first page inserting, removing and splitting allocate
// only when the tree outgrows every page it has.
//
// Invariants: a leaf has level 0 and holds data branches; an inner node of
// level L holds children of level L - 1; every node but the root holds at
// least MINNODES branches once a removal has finished; a branch rectangle
// covers everything below it.
#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename DATATYPE, typename ELEMTYPE, typename ELEMTYPEREAL, int MAXNODES, int MINNODES>
class RTree {
public:
    struct Rect {
        ELEMTYPE minX, minY, maxX, maxY;
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child;     // inner nodes
        DATATYPE data;   // leaves
    };
    struct Node {
        Node* nextFree;  // free-list link while the node is unused
        int32_t count;
        int32_t level;   // 0 for a leaf; -1 until set
        Branch branch[MAXNODES];
    };
    // Returns false to stop the search.
    using Callback = bool (*)(DATATYPE data, void* context);

    RTree() = default;
    virtual ~RTree() { FreePages(); }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // A pool of pages of `pageNodes` nodes and an empty root leaf.
    void Init(int32_t pageNodes) {
        FreePages();
        m_pageNodes = pageNodes > 0 ? pageNodes : 1;
        m_root = AllocNode();
        if (m_root != nullptr) m_root->level = 0;
    }

    // Inserts a branch at `level` (0 for data); the root slot takes the new
    // root when the root splits. True when the root split.
    bool Insert(const Rect& rect, DATATYPE data, Node** root, int32_t level) {
        Branch branch{rect, nullptr, data};
        return InsertBranch(branch, root, level);
    }

    // False when the entry was removed, true when it was not found.
    bool Remove(const Rect& rect, DATATYPE data, Node** root) {
        Node* reinsert[kMaxReinsert];
        int32_t reinsertCount = 0;
        if (RemoveRec(rect, data, *root, reinsert, &reinsertCount)) return true;
        // Dissolved nodes come back last found first, each branch at the
        // node's own level.
        while (reinsertCount > 0) {
            Node* node = reinsert[--reinsertCount];
            for (int32_t i = 0; i < node->count; ++i) InsertBranch(node->branch[i], root, node->level);
            FreeNode(node);
        }
        if ((*root)->count == 1 && (*root)->level > 0) {
            Node* child = (*root)->branch[0].child;
            FreeNode(*root);
            *root = child;
        }
        return false;
    }

    // Visits every leaf entry whose rectangle overlaps (touching counts).
    // False when the callback stopped the search.
    bool Search(const Node* node, const Rect& rect, int32_t* count, Callback callback, void* context) const {
        if (node->level > 0) {
            for (int32_t i = 0; i < node->count; ++i)
                if (Overlap(rect, node->branch[i].rect) &&
                    !Search(node->branch[i].child, rect, count, callback, context))
                    return false;
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            ++*count;
            if (callback != nullptr && !callback(node->branch[i].data, context)) return false;
        }
        return true;
    }

    // The same for a segment from (x0, y0) with extents (w >= 0, h): boxes
    // are taken to cover [l, r + 1) x [t, b + 1).
    bool SearchLine(const Node* node, ELEMTYPE x0, ELEMTYPE y0, ELEMTYPE w, ELEMTYPE h, int32_t* count,
                    Callback callback, void* context) const {
        for (int32_t i = 0; i < node->count; ++i) {
            if (!LineHits(node->branch[i].rect, x0, y0, w, h)) continue;
            if (node->level > 0) {
                if (!SearchLine(node->branch[i].child, x0, y0, w, h, count, callback, context)) return false;
            } else {
                ++*count;
                if (callback != nullptr && !callback(node->branch[i].data, context)) return false;
            }
        }
        return true;
    }

    static bool LineHits(const Rect& r, ELEMTYPE x0, ELEMTYPE y0, ELEMTYPE w, ELEMTYPE h) {
        const ELEMTYPE x1 = x0 + w, y1 = y0 + h;
        const ELEMTYPE lowY = y0 < y1 ? y0 : y1, highY = y0 < y1 ? y1 : y0;
        if (!(x0 < r.maxX + 1 && r.minX <= x1 && lowY < r.maxY + 1 && r.minY <= highY)) return false;
        ELEMTYPE xa = x0, ya = y0;
        if (x0 < r.minX) {
            ya = y0 + (y1 - y0) * (r.minX - x0) / (x1 - x0);
            xa = r.minX;
        }
        ELEMTYPE yb = y1;
        if (r.maxX < x1) yb = y1 + (y1 - ya) * (r.maxX - x1) / (x1 - xa);
        return (r.minY <= ya || r.minY <= yb) && (ya < r.maxY + 1 || yb < r.maxY + 1);
    }

    static bool Overlap(const Rect& a, const Rect& b) {
        return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
    }

    static Rect Combine(const Rect& a, const Rect& b) {
        return {a.minX < b.minX ? a.minX : b.minX, a.minY < b.minY ? a.minY : b.minY,
                a.maxX > b.maxX ? a.maxX : b.maxX, a.maxY > b.maxY ? a.maxY : b.maxY};
    }

    static ELEMTYPEREAL Area(const Rect& r) {
        return static_cast<ELEMTYPEREAL>(r.maxX - r.minX) * static_cast<ELEMTYPEREAL>(r.maxY - r.minY);
    }

    static Rect NodeCover(const Node* node) {
        Rect cover = node->branch[0].rect;
        for (int32_t i = 1; i < node->count; ++i) cover = Combine(cover, node->branch[i].rect);
        return cover;
    }

    Node* m_root = nullptr;
    // Set while the collision index searches; nobody changes the tree then.
    bool m_querying = false;

private:
    // A removal dissolves at most one node per level.
    static constexpr int32_t kMaxReinsert = 64;

    struct Page {
        Page* next;
        Node nodes[1];  // m_pageNodes of them
    };

    Node* AllocNode() {
        Node* node = m_freeList;
        if (node != nullptr) {
            m_freeList = node->nextFree;
        } else {
            if (m_pages == nullptr || m_usedInPage == m_pageNodes) {
                const uint64_t bytes = sizeof(Page) + sizeof(Node) * static_cast<uint64_t>(m_pageNodes - 1);
                auto* page = static_cast<Page*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
                if (page == nullptr) return nullptr;
                page->next = m_pages;
                m_pages = page;
                m_usedInPage = 0;
            }
            node = &m_pages->nodes[m_usedInPage++];
        }
        node->nextFree = nullptr;
        node->count = 0;
        node->level = -1;
        return node;
    }

    void FreeNode(Node* node) {
        node->nextFree = m_freeList;
        m_freeList = node;
    }

    void FreePages() {
        while (Page* page = m_pages) {
            m_pages = page->next;
            MemoryManager::Free(page);
        }
        m_freeList = nullptr;
        m_usedInPage = 0;
        m_root = nullptr;
    }

    bool InsertBranch(const Branch& branch, Node** root, int32_t level) {
        Node* split = nullptr;
        if (!InsertRec(branch, *root, &split, level) || split == nullptr) return false;
        Node* newRoot = AllocNode();
        if (newRoot == nullptr) return true;
        newRoot->level = (*root)->level + 1;
        newRoot->branch[0] = {NodeCover(*root), *root, DATATYPE()};
        newRoot->branch[1] = {NodeCover(split), split, DATATYPE()};
        newRoot->count = 2;
        *root = newRoot;
        return true;
    }

    // True when `node` split; the second half is then in `*split`.
    bool InsertRec(const Branch& branch, Node* node, Node** split, int32_t level) {
        if (node->level > level) {
            const int32_t chosen = PickBranch(branch.rect, node);
            Node* childSplit = nullptr;
            Branch& slot = node->branch[chosen];
            if (!InsertRec(branch, slot.child, &childSplit, level)) {
                slot.rect = Combine(branch.rect, slot.rect);
                return false;
            }
            slot.rect = NodeCover(slot.child);
            if (childSplit == nullptr) return false;
            Branch added{NodeCover(childSplit), childSplit, DATATYPE()};
            return AddBranch(added, node, split);
        }
        return AddBranch(branch, node, split);
    }

    // The branch whose rectangle grows least; ties go to the smaller area.
    static int32_t PickBranch(const Rect& rect, const Node* node) {
        int32_t best = 0;
        ELEMTYPEREAL bestIncrease = 0, bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i) {
            const ELEMTYPEREAL area = Area(node->branch[i].rect);
            const ELEMTYPEREAL increase = Area(Combine(rect, node->branch[i].rect)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }

    bool AddBranch(const Branch& branch, Node* node, Node** split) {
        if (node->count < MAXNODES) {
            node->branch[node->count++] = branch;
            return false;
        }
        SplitNode(node, branch, split);
        return true;
    }

    // Quadratic split of the node's branches plus one.
    void SplitNode(Node* node, const Branch& extra, Node** split) {
        constexpr int32_t total = MAXNODES + 1;
        Branch buffer[total];
        for (int32_t i = 0; i < MAXNODES; ++i) buffer[i] = node->branch[i];
        buffer[MAXNODES] = extra;
        ELEMTYPEREAL areas[total];
        Rect cover = buffer[0].rect;
        for (int32_t i = 0; i < total; ++i) {
            areas[i] = Area(buffer[i].rect);
            cover = Combine(cover, buffer[i].rect);
        }
        int32_t group[total];
        for (int32_t& g : group) g = -1;
        int32_t count[2] = {0, 0};
        Rect groupCover[2] = {};
        ELEMTYPEREAL groupArea[2] = {0, 0};
        auto classify = [&](int32_t index, int32_t g) {
            group[index] = g;
            groupCover[g] = count[g] == 0 ? buffer[index].rect : Combine(buffer[index].rect, groupCover[g]);
            groupArea[g] = Area(groupCover[g]);
            ++count[g];
        };

        int32_t seed0 = 0, seed1 = 1;
        ELEMTYPEREAL worst = -Area(cover) - 1;
        for (int32_t i = 0; i < total - 1; ++i) {
            for (int32_t j = i + 1; j < total; ++j) {
                const ELEMTYPEREAL waste = Area(Combine(buffer[i].rect, buffer[j].rect)) - areas[i] - areas[j];
                if (waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        }
        classify(seed0, 0);
        classify(seed1, 1);

        while (count[0] + count[1] < total && count[0] < total - MINNODES && count[1] < total - MINNODES) {
            ELEMTYPEREAL biggest = -1;
            int32_t chosen = -1, chosenGroup = 0;
            for (int32_t i = 0; i < total; ++i) {
                if (group[i] != -1) continue;
                const ELEMTYPEREAL growth0 = Area(Combine(buffer[i].rect, groupCover[0])) - groupArea[0];
                const ELEMTYPEREAL growth1 = Area(Combine(buffer[i].rect, groupCover[1])) - groupArea[1];
                ELEMTYPEREAL diff = growth1 - growth0;
                int32_t preferred = 0;
                if (diff < 0) {
                    preferred = 1;
                    diff = -diff;
                }
                if (diff > biggest) {
                    biggest = diff;
                    chosen = i;
                    chosenGroup = preferred;
                } else if (diff == biggest && count[preferred] < count[chosenGroup]) {
                    chosen = i;
                    chosenGroup = preferred;
                }
            }
            if (chosen < 0) break;  // NaN rectangles: the rest is placed below
            classify(chosen, chosenGroup);
        }
        if (count[0] + count[1] < total) {
            const int32_t rest = count[0] >= total - MINNODES ? 1 : 0;
            for (int32_t i = 0; i < total; ++i)
                if (group[i] == -1) classify(i, rest);
        }

        Node* second = AllocNode();
        node->count = 0;
        if (second == nullptr) {
            // Out of memory: keep what fits in this node and drop the rest.
            for (int32_t i = 0; i < total && node->count < MAXNODES; ++i) node->branch[node->count++] = buffer[i];
            *split = nullptr;
            return;
        }
        second->level = node->level;
        for (int32_t i = 0; i < total; ++i) {
            Node* target = group[i] == 0 ? node : second;
            target->branch[target->count++] = buffer[i];
        }
        *split = second;
    }

    // False when removed. Leaves compare data only; inner nodes follow
    // every branch that overlaps the rectangle.
    bool RemoveRec(const Rect& rect, DATATYPE data, Node* node, Node** reinsert, int32_t* reinsertCount) {
        if (node->level > 0) {
            for (int32_t i = 0; i < node->count; ++i) {
                if (!Overlap(rect, node->branch[i].rect)) continue;
                Node* child = node->branch[i].child;
                if (RemoveRec(rect, data, child, reinsert, reinsertCount)) continue;
                if (child->count >= MINNODES) {
                    node->branch[i].rect = NodeCover(child);
                } else {
                    if (*reinsertCount < kMaxReinsert) reinsert[(*reinsertCount)++] = child;
                    node->branch[i] = node->branch[--node->count];
                }
                return false;
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branch[i].data != data) continue;
            node->branch[i] = node->branch[--node->count];
            return false;
        }
        return true;
    }

    Page* m_pages = nullptr;
    Node* m_freeList = nullptr;
    int32_t m_pageNodes = 1024;
    int32_t m_usedInPage = 0;
};
