#include "Files/Function/JSON_MemberIds.h"

#include <cstring>

#include "Files/Code/Code_Variable.h"

namespace {

constexpr uint32_t REMEMBERED_DEPTHS = 16;
constexpr uint32_t REMEMBERED_POSITIONS = 32;

struct RememberedId {
    const char* name = nullptr;  // the name table's text, valid while the version holds
    uint64_t version = 0;
    int32_t id = -1;
};

// Every change of the name table changes its version, which outdates what
// was remembered before it.
RememberedId s_remembered[REMEMBERED_DEPTHS][REMEMBERED_POSITIONS];

}  // namespace

int32_t JSON_MemberId(const char* name, uint32_t depth, uint32_t position) {
    if (depth >= REMEMBERED_DEPTHS || position >= REMEMBERED_POSITIONS) return Variable_FindOrAddSlotId(name);
    RememberedId& place = s_remembered[depth][position];
    const uint64_t version = Variable_SlotNamesVersion();
    if (place.version == version && place.name != nullptr && std::strcmp(place.name, name) == 0) return place.id;
    int32_t id = Variable_FindOrAddSlotId(name);
    const char* tableName = id >= 0 ? Variable_GetName(-1, id) : nullptr;
    // Only a name the table holds as it is: a match is then the same name.
    if (tableName != nullptr && std::strcmp(tableName, name) == 0) {
        place.name = tableName;
        place.version = Variable_SlotNamesVersion();
        place.id = id;
    }
    return id;
}
