// Room definitions made and changed at run time: new empty rooms, copies of
// a room, one room's definition assigned onto another, and the instance
// records a definition places.
#include <cstdio>
#include <cstring>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {

// One block holding `count` record pointers followed by the records they
// point at; freeing the pointers frees the records with them.
RoomInstanceRecord** NewRecordBlock(int32_t count) {
    const size_t bytes = (sizeof(RoomInstanceRecord*) + sizeof(RoomInstanceRecord)) * static_cast<size_t>(count);
    auto** pointers = static_cast<RoomInstanceRecord**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    if (pointers == nullptr) return nullptr;
    auto* records = reinterpret_cast<RoomInstanceRecord*>(pointers + count);
    for (int32_t i = 0; i < count; ++i) pointers[i] = &records[i];
    return pointers;
}

// The name a room made at run time gets from its index.
char* NewRoomName(int32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    return MemoryManager_StrDup(name);
}

// A definition's view cameras belong to it, not to the room being played:
// they must outlive the end of that room.
void KeepViewCameras(CRoom* room) {
    for (const RoomView& view : room->m_views)
        if (view.cameraId != -1)
            if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->m_roomViewCamera = false;
}

// A new definition with the source's settings, layers, views and records.
CRoom* CopyOf(const CRoom* source) {
    auto* room = new CRoom();
    room->CreateFromDefinition(source, false);
    room->CopyInstanceRecords(source);
    KeepViewCameras(room);
    return room;
}

// Appends a definition at the end of the table; -1 when the table cannot grow.
int32_t Append(CRoom* room) {
    const int32_t index = Room_Count();
    if (!Room_SetDefinitionCount(index + 1)) {
        room->Free();
        delete room;
        return -1;
    }
    MemoryManager::Free(room->m_name);
    room->m_name = NewRoomName(index);
    Room_SetDefinition(index, room);
    return index;
}

}  // namespace

void CRoom::CopyInstanceRecords(const CRoom* definition) {
    ClearInstanceRecords();
    const int32_t count = definition->m_instanceRecordCount;
    if (count == 0) return;
    m_instanceRecords = NewRecordBlock(count);
    if (m_instanceRecords == nullptr) return;
    for (int32_t i = 0; i < count; ++i) *m_instanceRecords[i] = *definition->m_instanceRecords[i];
    m_instanceRecordCount = count;
}

int32_t CRoom::AddInstanceRecord(int32_t objectIndex, float x, float y) {
    const int32_t count = m_instanceRecordCount;
    RoomInstanceRecord** grown = NewRecordBlock(count + 1);
    if (grown == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i) *grown[i] = *m_instanceRecords[i];
    const int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    RoomInstanceRecord& record = *grown[count];
    record.x = Double_TruncToInt32(x);
    record.y = Double_TruncToInt32(y);
    record.objectIndex = objectIndex;
    record.id = id;
    record.creationCode = kRoomRecordNoCode;
    record.scaleX = 1.0f;
    record.scaleY = 1.0f;
    record.imageSpeed = 1.0f;
    record.imageIndex = 0;
    record.colour = 0xFFFFFFFFu;
    record.rotation = 0;
    record.preCreateCode = kRoomRecordNoCode;
    MemoryManager::Free(m_instanceRecords);
    m_instanceRecords = grown;
    m_instanceRecordCount = count + 1;
    return id;
}

void CRoom::ClearInstanceRecords() {
    MemoryManager::Free(m_instanceRecords);
    m_instanceRecords = nullptr;
    m_instanceRecordCount = 0;
}

int32_t Room_Add() { return Append(new CRoom()); }

int32_t Room_Duplicate(int32_t source) {
    const CRoom* definition = Room_GetDefinition(source);
    return definition != nullptr ? Append(CopyOf(definition)) : -1;
}

bool Room_Assign(int32_t destination, int32_t source) {
    const CRoom* replaced = Room_GetDefinition(destination);
    const CRoom* definition = Room_GetDefinition(source);
    if (replaced == nullptr || definition == nullptr) return false;
    // The copy is made before the slot changes, so a room assigned onto
    // itself keeps what it held. The slot keeps its name.
    CRoom* room = CopyOf(definition);
    MemoryManager::Free(room->m_name);
    room->m_name = MemoryManager_StrDup(replaced->m_name);
    Room_ReplaceDefinition(destination, room);
    return true;
}
