#pragma once
// What the element built-ins of layers share (backgrounds, sprites, tiles and
// texts): finding an element of one kind by its id in the room the layer
// built-ins act on, finding one on a given layer by id or by name, reading a
// value of a field's type and giving a field back as a number.
#include <strings.h>

#include <cstdint>
#include <type_traits>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Room/Layer.h"

class CInstance;
class CRoom;

// The destroy built-ins of every element kind: the element of that id goes,
// whatever its kind, and its layer with it when that was a layer made for a
// depth and is left empty.
void F_LayerElementDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args);

// The element of that id when it is of that kind; null for no room, no such
// element or another kind.
template <class Element>
Element* ElementOfKind(CRoom* room, int32_t id, int32_t kind) {
    CLayerElement* element = Layer_FindElement(room, id, nullptr);
    return element != nullptr && element->m_type == kind ? static_cast<Element*>(element) : nullptr;
}

// Whether the first element of the layer's own list with that id is of that
// kind (an id the layer does not hold answers false).
inline bool LayerHoldsElementOfKind(const CLayer* layer, int32_t id, int32_t kind) {
    for (const CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next)
        if (e->m_id == id) return e->m_type == kind;
    return false;
}

// The id of the layer's first element named `name` (ignoring case) when that
// element is of that kind, else -1: a later element of the same name is not
// looked at.
inline int32_t LayerFirstNamedOfKind(const CLayer* layer, const char* name, int32_t kind) {
    if (name == nullptr) return -1;
    for (const CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next)
        if (e->m_name != nullptr && strcasecmp(e->m_name, name) == 0) return e->m_type == kind ? e->m_id : -1;
    return -1;
}

// A field's value read from an argument as the element built-ins read it:
// flags as booleans, indices and colours as integers, the rest as floats.
template <typename T>
T ElementValueArg(RValue* args, int index) {
    if constexpr (std::is_same_v<T, bool>) return Arg_GetBool(args, index);
    else if constexpr (std::is_same_v<T, int32_t>) return Arg_GetInt32(args, index);
    else return Arg_GetFloat(args, index);
}

// Colours are given back as unsigned numbers, so that -1 reads 4294967295.
inline double ElementColourNumber(int32_t colour) { return static_cast<double>(static_cast<uint32_t>(colour)); }
