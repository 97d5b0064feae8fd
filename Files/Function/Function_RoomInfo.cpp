// A room definition as one nested struct for room_get_info: the room's
// settings, then on request its eight views, its layers with their effect
// and elements (tilemaps with their tiles) and its instance records.
#include "Files/Function/Function_RoomInfo.h"

#include <cmath>
#include <vector>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Function/Function_Method.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Runner/GameImage.h"

namespace {

// Handles in the struct are int64 values with the kind in the high word,
// not ref values.
void AddHandle(ZZObjectBase* s, const char* key, uint32_t refKind, int32_t index) {
    // The index goes through uint32_t first so that a negative one cannot sign-extend over the
    // kind. With a kind of 2, index 5 gives 0x0000000200000005 and index -1 gives
    // 0x00000002FFFFFFFF.
    s->AddInt64(key, static_cast<int64_t>((static_cast<uint64_t>(refKind) << 32) | static_cast<uint32_t>(index)));
}

// Moves `item` into the array at `index`.
void StoreItem(RValue* array, int32_t index, RValue* item) {
    // The array takes the value before the local lets go of it. Callers must not use or free the
    // item afterwards.
    Array_WriteSlot(array, item, nullptr, index);
    RValue_Free(item);
}

// Adds the value under `key` and lets it go.
void AddMoved(ZZObjectBase* s, const char* key, RValue* value) {
    // The counterpart of StoreItem for struct members. Arrays and nested structs are filled
    // completely and then handed over here, innermost first.
    s->AddValue(key, value);
    RValue_Free(value);
}

// Code index + 100000 of a code unit, -1 for none.
double CodeId(const CCode* code) { return code != nullptr ? code->index + 100000.0 : -1.0; }

// The function index a layer's script or effect value names, -1 when it
// cannot be called.
double FunctionIndexOf(const RValue& value) {
    // Methods are tested first because their index is held by the method object. Any other
    // callable value is itself convertible to the index.
    if (RValue_IsMethod(&value)) return Method_GetIndex(AsMethod(value.obj));
    if (RValue_IsCallable(&value)) return RValue_ToInt32(&value);
    return -1;
}

// Builds one view's struct and stores it at the view's own number, so positions in the array match
// view numbers.
void AddView(RValue* views, int32_t index, const RoomView& view) {
    RValue item;
    ZZObjectBase* s = Struct_NewPlain(&item);
    // Until StoreItem puts it into the array, the new struct is held only by this local. The root
    // keeps it alive while the following additions allocate; the other builders here do the same.
    GCTempRoot root(s);
    s->AddBool("visible", view.visible);
    s->AddReal("xview", view.viewX);
    s->AddReal("yview", view.viewY);
    s->AddReal("wview", view.viewW);
    s->AddReal("hview", view.viewH);
    s->AddReal("xport", view.portX);
    s->AddReal("yport", view.portY);
    s->AddReal("wport", view.portW);
    s->AddReal("hport", view.portH);
    s->AddReal("hborder", view.borderH);
    s->AddReal("vborder", view.borderV);
    s->AddReal("hspeed", view.speedH);
    s->AddReal("vspeed", view.speedV);
    // One field holds either an object index or an instance id, told apart by size: 100000 and
    // above is an instance, anything lower an object. A value of 99999 or -1 is therefore given
    // the object kind.
    AddHandle(s, "object", view.objectFollowed > 99999 ? REFKIND_INSTANCE : REFKIND_OBJECT, view.objectFollowed);
    s->AddReal("cameraID", view.cameraId);
    StoreItem(views, index, &item);
}

// Nests three levels: the effect's struct holds an array of parameter structs, and each of those
// holds an array of values. Each level is finished before it is moved into the one around it.
void AddEffectInfo(ZZObjectBase* layerStruct, const LayerEffectInfo& info) {
    RValue value;
    ZZObjectBase* s = Struct_NewPlain(&value);
    GCTempRoot root(s);
    s->AddString("name", info.type != nullptr ? info.type : "");
    s->AddBool("singleLayerOnly", info.affectsThisLayerOnly);
    RValue params;
    RValue_NewArray(&params);
    for (int32_t p = 0; p < info.paramCount; ++p) {
        const LayerEffectParam& param = info.params[p];
        RValue paramValue;
        ZZObjectBase* ps = Struct_NewPlain(&paramValue);
        GCTempRoot paramRoot(ps);
        ps->AddString("name", param.name != nullptr ? param.name : "");
        RValue values;
        RValue_NewArray(&values);
        for (int32_t v = 0; v < param.count; ++v) {
            RValue item;
            // Only kinds 1 and 4 have their values read, and only when the matching array is
            // present. Everything else is written as 0, so the array still has param.count
            // entries: three values of kind 2 become 0, 0, 0.
            if (param.kind == 1 && param.floats != nullptr) RValue_InitReal(&item, param.floats[v]);
            else if (param.kind == 4 && param.strings != nullptr) RValue_InitString(&item, param.strings[v]);
            else RValue_InitReal(&item, 0);
            StoreItem(&values, v, &item);
        }
        AddMoved(ps, "values", &values);
        StoreItem(&params, p, &paramValue);
    }
    // The array joins the effect's struct before that struct joins the layer, as the last move
    // gives up the local hold on it.
    AddMoved(s, "effectParams", &params);
    AddMoved(layerStruct, "effectInfo", &value);
}

// The key is added in every case; a map with no cells, or with too many for an array, gives an
// empty array.
void AddTiles(ZZObjectBase* s, const CLayerTilemapElement& map) {
    RValue tiles;
    RValue_NewArray(&tiles);
    // Multiplied in 64 bits so that the limit test sees the true size. A map of 65536 by 65536
    // would wrap to 0 in 32 bits; here it is 4294967296. The narrowing to int32 happens only after
    // that test.
    const int64_t cells = static_cast<int64_t>(map.m_width) * map.m_height;
    if (cells > 0 && cells <= ARRAY_MAX_LENGTH && map.m_cells != nullptr && tiles.arr != nullptr) {
        const int32_t count = static_cast<int32_t>(cells);
        // A definition read from the file keeps its cells there in run-length
        // form; cells that run out read as 0.
        std::vector<uint32_t> decoded;
        const uint32_t* words = map.m_cells;
        // The address decides the form: cells inside the loaded game data are compressed, while
        // cells anywhere else are plain words and are read in place.
        if (GameData_ContainsPointer(map.m_cells)) {
            decoded.assign(static_cast<size_t>(count), 0);
            // The end of the game image bounds the reading and the cell count bounds the writing.
            TileData_Decompress(reinterpret_cast<const uint8_t*>(map.m_cells), GameImage_Range().end, decoded.data(),
                                count);
            // The pointer now leads into the vector, which is declared outside this block so that
            // it outlives the loop below.
            words = decoded.data();
        }
        Array_Resize(tiles.arr, count);
        // Runs over the length the array reports after resizing. Each unsigned word is widened to
        // int64, so a cell of 0x80000000 reads as 2147483648 and not as a negative number.
        for (int32_t i = 0; i < tiles.arr->length; ++i)
            RValue_InitInt64(&tiles.arr->items[i], static_cast<int64_t>(words[i]));
    }
    AddMoved(s, "tiles", &tiles);
}

// The element's type number decides which class the pointer is cast to, so each case must match
// the class that carries that type. The caller has already added the name, id and type, and an
// unlisted type ends up with those alone.
void AddElementFields(ZZObjectBase* s, const CLayerElement* e, bool tileData) {
    switch (e->m_type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const BackgroundData* bg = static_cast<const CLayerBackgroundElement*>(e)->m_data;
        // A background without data is described by a default-constructed record, so the struct
        // has the same members either way. It is static and const, made once and never changed.
        static const BackgroundData kNone;
        if (bg == nullptr) bg = &kNone;
        s->AddBool("visible", bg->visible);
        AddHandle(s, "sprite_index", REFKIND_SPRITE, bg->spriteIndex);
        s->AddBool("htiled", bg->htiled);
        s->AddBool("vtiled", bg->vtiled);
        s->AddReal("xscale", bg->xscale);
        s->AddReal("yscale", bg->yscale);
        s->AddBool("stretch", bg->stretch);
        s->AddReal("blendColour", bg->blend);
        s->AddReal("blendAlpha", bg->alpha);
        s->AddReal("image_index", bg->imageIndex);
        s->AddReal("image_speed", bg->imageSpeed);
        s->AddReal("speed_type", bg->speedType);
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        AddHandle(s, "inst_id", REFKIND_INSTANCE, static_cast<const CLayerInstanceElement*>(e)->m_instanceId);
        break;
    case LAYER_ELEMENT_SPRITE: {
        const auto* sp = static_cast<const CLayerSpriteElement*>(e);
        AddHandle(s, "sprite_index", REFKIND_SPRITE, sp->m_spriteIndex);
        s->AddReal("image_index", sp->m_imageIndex);
        s->AddReal("image_speed", sp->m_imageSpeed);
        s->AddReal("speed_type", sp->m_speedType);
        s->AddReal("image_xscale", sp->m_xscale);
        s->AddReal("image_yscale", sp->m_yscale);
        s->AddReal("image_angle", sp->m_angle);
        s->AddReal("image_blend", sp->m_blend);
        s->AddReal("image_alpha", sp->m_alpha);
        s->AddReal("x", sp->m_x);
        s->AddReal("y", sp->m_y);
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* map = static_cast<const CLayerTilemapElement*>(e);
        s->AddReal("x", map->m_x);
        s->AddReal("y", map->m_y);
        s->AddReal("width", map->m_width);
        s->AddReal("height", map->m_height);
        s->AddReal("data_mask", map->m_mask);
        AddHandle(s, "tileset_index", REFKIND_TILESET, map->m_tilesetIndex);
        // Without the request the tiles member is absent, not empty, and the map's size and
        // position are still given.
        if (tileData) AddTiles(s, *map);
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        const auto* ps = static_cast<const CLayerParticleElement*>(e);
        s->AddReal("x", ps->m_x);
        s->AddReal("y", ps->m_y);
        AddHandle(s, "ps", REFKIND_PARTICLE_SYSTEM_INSTANCE, ps->m_systemId);
        s->AddReal("xscale", ps->m_xscale);
        s->AddReal("yscale", ps->m_yscale);
        s->AddReal("angle", ps->m_angle);
        s->AddReal("blend", ps->m_blend);
        s->AddReal("alpha", ps->m_alpha);
        break;
    }
    case LAYER_ELEMENT_TILE: {
        const auto* tile = static_cast<const CLayerTileElement*>(e);
        s->AddBool("visible", tile->m_visible);
        AddHandle(s, "sprite_index", REFKIND_SPRITE, tile->m_index);
        s->AddReal("x", tile->m_x);
        s->AddReal("y", tile->m_y);
        s->AddReal("width", tile->m_width);
        s->AddReal("height", tile->m_height);
        s->AddReal("image_xscale", tile->m_xscale);
        s->AddReal("image_yscale", tile->m_yscale);
        s->AddReal("image_angle", tile->m_spare);
        s->AddReal("image_blend", tile->m_blend);
        s->AddReal("image_alpha", tile->m_alpha);
        s->AddReal("xo", tile->m_sourceX);
        s->AddReal("yo", tile->m_sourceY);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        const auto* seq = static_cast<const CLayerSequenceElement*>(e);
        AddHandle(s, "seq_id", REFKIND_SEQUENCE, seq->m_sequenceIndex);
        s->AddReal("image_speed", seq->m_speed);
        s->AddReal("speedType", seq->m_speedType);
        s->AddReal("image_xscale", seq->m_xscale);
        s->AddReal("image_yscale", seq->m_yscale);
        s->AddReal("image_angle", seq->m_angle);
        s->AddReal("image_blend", seq->m_blend);
        s->AddReal("image_alpha", seq->m_alpha);
        // Position and head are cut toward zero, so -3.7 reads as -3. The scales, angle and speed
        // of the same element keep their fractions.
        s->AddReal("x", std::trunc(seq->m_x));
        s->AddReal("y", std::trunc(seq->m_y));
        s->AddReal("head_position", std::trunc(seq->m_headPosition));
        break;
    }
    case LAYER_ELEMENT_TEXT: {
        const auto* text = static_cast<const CLayerTextElement*>(e);
        s->AddReal("x", text->m_x);
        s->AddReal("y", text->m_y);
        AddHandle(s, "font_index", REFKIND_FONT, text->m_fontIndex);
        s->AddReal("xscale", text->m_xscale);
        s->AddReal("yscale", text->m_yscale);
        s->AddReal("angle", text->m_angle);
        s->AddReal("blend", text->m_blend);
        s->AddReal("alpha", text->m_alpha);
        s->AddReal("xorigin", text->m_xorigin);
        s->AddReal("yorigin", text->m_yorigin);
        s->AddString("text", text->m_text != nullptr ? text->m_text : "");
        // Both alignments share one number, the horizontal in the low byte and the vertical above
        // it: 258, which is 0x102, gives h_align 2 and v_align 1.
        s->AddReal("h_align", text->m_alignment & 0xFF);
        s->AddReal("v_align", text->m_alignment >> 8);
        s->AddReal("char_spacing", text->m_charSpacing);
        s->AddReal("line_spacing", text->m_lineSpacing);
        s->AddReal("frame_width", text->m_frameWidth);
        s->AddReal("frame_height", text->m_frameHeight);
        s->AddBool("wrap", text->m_wrap);
        break;
    }
    default: break;  // an old tilemap adds nothing
    }
}

// Walks the layer's linked list and numbers the entries as it goes, so the array keeps the list's
// order. A layer with no elements gets an empty array.
void AddElements(ZZObjectBase* layerStruct, const CLayer& layer, bool tileData) {
    RValue elements;
    RValue_NewArray(&elements);
    int32_t index = 0;
    for (const CLayerElement* e = layer.m_firstElement; e != nullptr; e = e->m_next) {
        RValue item;
        ZZObjectBase* s = Struct_NewPlain(&item);
        GCTempRoot root(s);
        // An unnamed element has no name member at all, unlike an unnamed layer, which gets an
        // empty string.
        if (e->m_name != nullptr) s->AddString("name", e->m_name);
        s->AddReal("id", e->m_id);
        s->AddReal("type", e->m_type);
        AddElementFields(s, e, tileData);
        StoreItem(&elements, index++, &item);
    }
    AddMoved(layerStruct, "elements", &elements);
}

// Describes one layer. The scalar settings are always added, while the effect details depend on
// the layer having them and the elements on the request.
void AddLayer(RValue* layers, int32_t index, const CLayer& layer, const RoomInfoParts& parts) {
    RValue item;
    ZZObjectBase* s = Struct_NewPlain(&item);
    GCTempRoot root(s);
    s->AddReal("id", layer.m_id);
    s->AddString("name", layer.m_name != nullptr ? layer.m_name : "");
    s->AddReal("depth", layer.m_depth);
    s->AddReal("xoffset", layer.m_x);
    s->AddReal("yoffset", layer.m_y);
    s->AddReal("hspeed", layer.m_hspeed);
    s->AddReal("vspeed", layer.m_vspeed);
    s->AddBool("visible", layer.m_visible);
    s->AddReal("beginScript", FunctionIndexOf(layer.m_beginScript));
    s->AddReal("endScript", FunctionIndexOf(layer.m_endScript));
    // Only a method counts here. A callable value that is not a method gives -1, whereas the two
    // scripts above accept it.
    s->AddReal("effect", RValue_IsMethod(&layer.m_effect) ? Method_GetIndex(AsMethod(layer.m_effect.obj)) : -1);
    s->AddBool("effectEnabled", layer.m_effectEnabled);
    s->AddBool("effectToBeEnabled", layer.m_effectWasEnabled);
    AddHandle(s, "shaderID", REFKIND_SHADER, layer.m_shader);
    // The member is missing when the layer carries no effect details, so a script has to test for
    // it first.
    if (layer.m_effectInfo != nullptr) AddEffectInfo(s, *layer.m_effectInfo);
    if (parts.elements) AddElements(s, layer, parts.tileData);
    StoreItem(layers, index, &item);
}

// Describes an instance as the definition records it, not a live one.
void AddInstance(RValue* instances, int32_t index, const RoomInstanceRecord& record) {
    RValue item;
    ZZObjectBase* s = Struct_NewPlain(&item);
    GCTempRoot root(s);
    s->AddReal("x", record.x);
    s->AddReal("y", record.y);
    // A record added at run time may name no object; its name reads as
    // any missing object's does.
    s->AddString("object_index", Object_GetName(record.objectIndex));
    AddHandle(s, "id", REFKIND_INSTANCE, record.id);
    // The record holds an index into the code table, which is looked up first so that an entry
    // without code gives -1. A code unit whose own index is 12 reads as 100012.
    s->AddReal("creation_code", CodeId(CodeTable_Get(record.creationCode)));
    s->AddReal("pre_creation_code", CodeId(CodeTable_Get(record.preCreateCode)));
    s->AddReal("xscale", record.scaleX);
    s->AddReal("yscale", record.scaleY);
    s->AddReal("image_speed", record.imageSpeed);
    s->AddReal("image_index", record.imageIndex);
    s->AddReal("colour", record.colour);
    s->AddReal("angle", record.rotation);
    StoreItem(instances, index, &item);
}

}  // namespace

// Everything is assembled in a local value, and the caller's result is touched only at the very
// end. Parts that were not requested leave no member behind, while a requested part with nothing
// in it gives an empty array.
void RoomInfo_Build(RValue* result, CRoom* room, const RoomInfoParts& parts) {
    RValue info;
    ZZObjectBase* s = Struct_NewPlain(&info);
    GCTempRoot root(s);
    // The settings are added whatever was requested, so a call with only the room argument still
    // gets all of these.
    s->AddReal("width", room->m_width);
    s->AddReal("height", room->m_height);
    s->AddBool("persistent", room->m_persistent);
    s->AddReal("colour", room->m_colour);
    s->AddReal("creationCode", CodeId(room->m_pCreationCode));
    s->AddBool("physicsWorld", room->m_physicsWorld);
    s->AddReal("physicsGravityX", room->m_gravityX);
    s->AddReal("physicsGravityY", room->m_gravityY);
    s->AddReal("physicsPixToMeters", room->m_pixelsToMetres);
    s->AddBool("enableViews", room->m_viewsEnabled);
    s->AddBool("clearDisplayBuffer", room->m_clearDisplayBuffer);
    s->AddBool("clearViewportBackground", room->m_clearViewBackground);
    if (parts.views) {
        RValue views;
        RValue_NewArray(&views);
        for (int32_t i = 0; i < kRoomViewCount; ++i) AddView(&views, i, room->m_views[i]);
        AddMoved(s, "views", &views);
    }
    if (parts.layers) {
        RValue layers;
        RValue_NewArray(&layers);
        int32_t index = 0;
        // The list order of the layers becomes the array order; the index is only a position and
        // differs from the layer's id.
        for (const CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
            AddLayer(&layers, index++, *layer, parts);
        AddMoved(s, "layers", &layers);
    }
    if (parts.instances) {
        RValue instances;
        RValue_NewArray(&instances);
        // Each record pointer below the count is dereferenced, so the room must not leave null
        // entries among them.
        for (int32_t i = 0; i < room->m_instanceRecordCount; ++i)
            AddInstance(&instances, i, *room->m_instanceRecords[i]);
        AddMoved(s, "instances", &instances);
    }
    // The old content is released before it is overwritten. The local is then handed over as it is
    // and deliberately not freed, since its hold on the struct now belongs to the result.
    RValue_Free(result);
    *result = info;
}
