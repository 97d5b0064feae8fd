// The node table and the records attached to nodes: creating, finding,
// naming, attaching data and deleting.
#include <cstring>
#include <unordered_map>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {

// Indexed by id; grown by half (at least to 10) and never shrunk: ids are
// not reused, so a stale handle never reaches a newer node.
FlexNode** g_flexNodeTable = nullptr;
int32_t g_flexNextId = 0;
int32_t g_flexTableCapacity = 0;

// Data structs held for nodes. One struct may be the data of several nodes:
// it stays in the root container until the last of them lets go.
std::unordered_map<ZZObjectBase*, int32_t> g_flexDataHolds;

void HoldNodeData(ZZObjectBase* data) {
    if (g_flexDataHolds[data]++ == 0) GCRootContainer_Add(data);
}

void ReleaseNodeData(ZZObjectBase* data) {
    auto it = g_flexDataHolds.find(data);
    if (it == g_flexDataHolds.end()) return;
    if (--it->second == 0) {
        g_flexDataHolds.erase(it);
        GCRootContainer_Remove(data);
    }
}

bool GrowNodeTable() {
    const int64_t grown = std::max<int64_t>(10, static_cast<int64_t>(g_flexTableCapacity) * 3 / 2);
    if (grown > INT32_MAX) return false;
    auto* block = static_cast<FlexNode**>(
        MemoryManager::ReAlloc(g_flexNodeTable, static_cast<uint64_t>(grown) * sizeof(FlexNode*), __FILE__, __LINE__));
    if (block == nullptr) return false;
    std::memset(block + g_flexTableCapacity, 0, static_cast<size_t>(grown - g_flexTableCapacity) * sizeof(FlexNode*));
    g_flexNodeTable = block;
    g_flexTableCapacity = static_cast<int32_t>(grown);
    return true;
}

// Gives back everything of one node but the layout node itself.
void ReleaseNodeRecord(FlexNode* node) {
    auto* context = static_cast<FlexPanelNodeContext*>(node->context);
    if (context == nullptr) return;
    if (context->data != nullptr) ReleaseNodeData(context->data);
    MemoryManager::Free(context->name);
    if (context->id >= 0 && context->id < g_flexNextId && g_flexNodeTable[context->id] == node) g_flexNodeTable[context->id] = nullptr;
    delete context;
    node->context = nullptr;
}

}  // namespace

FlexNode* FlexPanel_CreateNode() {
    if (g_flexNextId == INT32_MAX) return nullptr;
    if (g_flexNextId >= g_flexTableCapacity && !GrowNodeTable()) return nullptr;
    FlexNode* node = FlexLayout_NewNode();
    if (node == nullptr) return nullptr;
    auto* context = new FlexPanelNodeContext();
    context->id = g_flexNextId++;
    node->context = context;
    g_flexNodeTable[context->id] = node;
    return node;
}

FlexPanelNodeContext* FlexPanel_Context(const FlexNode* node) { return static_cast<FlexPanelNodeContext*>(node->context); }

int32_t FlexPanel_NextId() { return g_flexNextId; }

FlexNode* FlexPanel_NodeAt(int32_t id) { return id >= 0 && id < g_flexNextId ? g_flexNodeTable[id] : nullptr; }

FlexNode* FlexPanel_GetNode(RValue* args, int index) {
    const int32_t id = Arg_GetRefBounded(args, index, REFKIND_FLEXPANEL, g_flexNextId, reinterpret_cast<void* const*>(g_flexNodeTable),
                                         false, false);
    FlexNode* node = FlexPanel_NodeAt(id);
    if (node == nullptr) RuntimeError_Report("invalid flexpanel node at argument %d", index);
    return node;
}

void FlexPanel_DeleteNode(FlexNode* node, bool recursive) {
    if (!recursive) {
        ReleaseNodeRecord(node);
        FlexLayout_FreeNode(node);
        return;
    }
    FlexLayout_FreeRecursive(node, [](FlexNode* freed, void*) { ReleaseNodeRecord(freed); }, nullptr);
}

void FlexPanel_SetName(FlexNode* node, const char* name) {
    FlexPanelNodeContext* context = FlexPanel_Context(node);
    MemoryManager::Free(context->name);
    const size_t length = std::strlen(name);
    context->name = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (context->name != nullptr) std::memcpy(context->name, name, length + 1);
    context->nameHash = Variable_FindOrAddSlotId(name);
}

void FlexPanel_SetData(FlexNode* node, ZZObjectBase* data) {
    FlexPanelNodeContext* context = FlexPanel_Context(node);
    if (data != nullptr) HoldNodeData(data);
    if (context->data != nullptr) ReleaseNodeData(context->data);
    context->data = data;
}

FlexNode* FlexPanel_FindNode(FlexNode* node, const char* name, int32_t hash) {
    // Pre-order without recursion: the node itself, then each child's subtree.
    std::vector<FlexNode*> stack{node};
    while (!stack.empty()) {
        FlexNode* current = stack.back();
        stack.pop_back();
        const FlexPanelNodeContext* context = FlexPanel_Context(current);
        if (name != nullptr ? context->name != nullptr && std::strcmp(context->name, name) == 0 : context->nameHash == hash) {
            return current;
        }
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}
