// Assets by name and names by asset, for every kind at once. One hash over
// the names of every table, the audio layer's sounds among them, answers a
// lookup with a single probe whatever the kind or the number of assets. It
// is built again when the asset-name counter moved: every table advances it
// whenever a slot is filled, emptied or renamed, so a hit is believed as it
// stands. Kinds whose subsystems keep their own lookup (sequences, curves,
// particle systems) are asked directly, after the hash, as they come last in
// the search order.
#include "Files/Function/AssetLookup.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Base/AssetNames.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Graphics/Shader.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sound/Sound.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/OpenHashMap.h"

namespace {

constexpr int32_t SCRIPT_PREFIX_LENGTH = 11;  // "qxn_Script_"

// Sum of the table lengths: room for the names when the hash is built.
int64_t AssetTableLengths(size_t sounds) {
    return int64_t{Object_Count()} + Sprite_Count() + static_cast<int64_t>(sounds) + Background_Count() +
           Path_Count() + Font_Count() + TimeLine_Count() + Script_Count() + Room_Count() + Shader_Count();
}

struct FoundAsset {
    int32_t kind;
    int32_t index;
};

// The kinds whose subsystems own their lookup come after every kind of the
// hash in the search order, so they are asked only when the hash finds
// nothing: sequences, animation curves, particle systems.
FoundAsset FindAssetElsewhere(const char* name) {
    if (const int32_t index = Sequence_Find(name); index >= 0) return FoundAsset{ASSET_SEQUENCE, index};
    if (const int32_t index = AnimCurve_Find(name); index >= 0) return FoundAsset{ASSET_ANIMCURVE, index};
    if (const int32_t index = ParticleSystemAsset_Find(name); index >= 0) return FoundAsset{ASSET_PARTICLE_SYSTEM, index};
    return FoundAsset{-1, -1};
}

class AssetNameHash {
public:
    // The first indexed asset with that name, or kind -1.
    FoundAsset Find(const char* name) {
        if (map_ == nullptr || built_ != AssetNames_Generation()) Build();
        const int32_t at = map_->Find(name);
        return at >= 0 ? map_->entries[at].value : FoundAsset{-1, -1};
    }

private:
    // The first asset of a name keeps it; among scripts the highest index
    // wins, as the script table's own lookup decides.
    void Add(const char* name, int32_t kind, int32_t index) {
        if (name == nullptr) return;
        const int32_t at = map_->Find(name);
        if (at >= 0) {
            FoundAsset& held = map_->entries[at].value;
            if (held.kind == ASSET_SCRIPT && kind == ASSET_SCRIPT && held.index < index) held.index = index;
            return;
        }
        names_.push_back(std::make_unique<std::string>(name));
        map_->Insert(names_.back()->c_str(), FoundAsset{kind, index});
    }

    // The tables' name getters answer "<undefined>" for an asset without a
    // name, which no lookup of theirs finds.
    void AddTable(int32_t kind, int32_t count, bool (*exists)(int32_t), const char* (*nameOf)(int32_t)) {
        for (int32_t i = 0; i < count; ++i) {
            if (!exists(i)) continue;
            const char* name = nameOf(i);
            if (name != nullptr && std::strcmp(name, "<undefined>") != 0) Add(name, kind, i);
        }
    }

    // The tables are added in the search order: object, sprite, sound,
    // tileset, path, font, timeline, script, room, shader.
    void Build() {
        names_.clear();
        std::vector<int32_t> sounds;
        Audio_ListNamedSoundIds(sounds);
        map_ = std::make_unique<OpenHashMap<const char*, FoundAsset>>(
            static_cast<int32_t>(AssetTableLengths(sounds.size()) * 2 + 8));
        Object_ForEach([this](CObject* o) { Add(o->m_pName, ASSET_OBJECT, o->m_Index); });
        AddTable(ASSET_SPRITE, Sprite_Count(), Sprite_Exists, Sprite_GetName);
        for (int32_t sound : sounds) Add(Audio_GetSoundName(sound), ASSET_SOUND, sound);
        AddTable(ASSET_TILESET, Background_Count(), [](int32_t i) { return Background_Exists(i); },
                 [](int32_t i) { return Background_GetName(i); });
        AddTable(ASSET_PATH, Path_Count(), Path_Exists, Path_GetName);
        AddTable(ASSET_FONT, Font_Count(), Font_Exists, Font_GetName);
        AddTable(ASSET_TIMELINE, TimeLine_Count(), TimeLine_Exists, TimeLine_GetName);
        for (int32_t i = 0; i < Script_Count(); ++i) {
            const char* name = Script_NameOf(i + FUNCTION_ID_SCRIPT_BASE);
            if (name == nullptr) continue;
            Add(name, ASSET_SCRIPT, i);
            if (std::strncmp(name, "qxn_Script_", SCRIPT_PREFIX_LENGTH) == 0)
                Add(name + SCRIPT_PREFIX_LENGTH, ASSET_SCRIPT, i);
        }
        AddTable(ASSET_ROOM, Room_Count(), Room_Exists, Room_GetName);
        AddTable(ASSET_SHADER, Shader_Count(), Shader_Exists, Shader_GetName);
        built_ = AssetNames_Generation();
    }

    std::unique_ptr<OpenHashMap<const char*, FoundAsset>> map_;
    std::vector<std::unique_ptr<std::string>> names_;  // the keys: copies, so a table may free its names
    uint32_t built_ = 0;
};

AssetNameHash& AssetNameIndex() {
    static AssetNameHash index;
    return index;
}

}  // namespace

int Asset_GetIndex(const char* name, int* assetKind) {
    if (name == nullptr) return -1;
    FoundAsset found = AssetNameIndex().Find(name);
    if (found.kind < 0) found = FindAssetElsewhere(name);
    if (found.kind < 0) return -1;
    *assetKind = found.kind;
    return found.kind == ASSET_SCRIPT ? found.index + FUNCTION_ID_SCRIPT_BASE : found.index;
}

const char* Asset_GetName(int32_t index, uint32_t assetKind) {
    const auto present = [](bool exists, const char* name) { return exists ? name : nullptr; };
    switch (assetKind) {
    case ASSET_OBJECT: {
        // One lookup: an object without a name reads as Object_GetName gives it.
        const CObject* object = ObjectMap_Find(index);
        if (object == nullptr) return nullptr;
        return object->m_pName != nullptr ? object->m_pName : "<undefined>";
    }
    case ASSET_SPRITE: return present(Sprite_Exists(index), Sprite_GetName(index));
    case ASSET_SOUND: return Audio_GetSoundName(index);
    case ASSET_ROOM: return present(Room_Exists(index), Room_GetName(index));
    case ASSET_PATH: return Path_Exists(index) ? Path_GetName(index) : nullptr;
    case ASSET_SCRIPT: {
        const int32_t slot = index > FUNCTION_ID_SCRIPT_BASE - 1 ? index - FUNCTION_ID_SCRIPT_BASE : index;
        if (slot < 0 || !Script_Exists(slot + FUNCTION_ID_SCRIPT_BASE)) return nullptr;
        return Script_GetDisplayName(slot + FUNCTION_ID_SCRIPT_BASE);
    }
    case ASSET_FONT: return present(Font_Exists(index), Font_GetName(index));
    case ASSET_TIMELINE: return present(TimeLine_Exists(index), TimeLine_GetName(index));
    case ASSET_SHADER: return present(Shader_Exists(index), Shader_GetName(index));
    case ASSET_SEQUENCE: return Sequence_GetName(index);
    case ASSET_ANIMCURVE: return AnimCurve_GetName(index);
    case ASSET_PARTICLE_SYSTEM: return ParticleSystemAsset_GetName(index);
    case ASSET_TILESET: return present(Background_Exists(index), Background_GetName(index));
    default: return nullptr;  // tilemaps have no names
    }
}

void Asset_ListIds(int32_t kind, std::vector<int32_t>& ids) {
    switch (kind) {
    case ASSET_OBJECT:
        Object_ForEach([&ids](CObject* o) {
            if (o->m_pName == nullptr || std::strncmp(o->m_pName, "__ZZInternalObject__", 20) != 0)
                ids.push_back(o->m_Index);
        });
        break;
    case ASSET_SPRITE: Sprite_ListIds(ids); break;
    case ASSET_SOUND: Audio_ListSoundIds(ids); break;
    case ASSET_ROOM:
        for (int32_t i = 0; i < Room_Count(); ++i)
            if (Room_Exists(i)) ids.push_back(i);
        break;
    case ASSET_PATH:
        for (int32_t i = 0; i < Path_Count(); ++i)
            if (Path_Exists(i)) ids.push_back(i);
        break;
    case ASSET_SCRIPT:
        for (int32_t i = 0; i < Script_Count(); ++i) ids.push_back(FUNCTION_ID_SCRIPT_BASE + i);
        break;
    case ASSET_FONT: Font_GetIds(&ids); break;
    case ASSET_TIMELINE: TimeLine_CollectIds(ids); break;
    case ASSET_SHADER: Shader_GetIds(ids); break;
    case ASSET_SEQUENCE: Sequence_ListIds(ids); break;
    case ASSET_ANIMCURVE: AnimCurve_ListIds(ids); break;
    case ASSET_PARTICLE_SYSTEM: ParticleSystemAsset_ListIds(ids); break;
    case ASSET_TILESET: Background_GetIds(ids); break;
    default: break;  // tilemaps and unknown kinds: none
    }
}
