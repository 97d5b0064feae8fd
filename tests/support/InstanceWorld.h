#pragma once
// A current room with objects and instances for tests that need instances
// but no game file: objects are added by index (with their parents linked
// and event maps completed by Link), instances get fixed ids and join the
// room's active list and the id map. Everything is torn down with the world.
#include <cstring>
#include <vector>

#include "Files/Code/GCHooks.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"

class InstanceWorld {
public:
    // `keepObjects`: the objects of a loaded game file stay (the world then
    // only brings the room).
    explicit InstanceWorld(bool keepObjects = false) : m_keepObjects(keepObjects) {
        if (!keepObjects) {
            Object_InitMap();
            // The loader makes the root container before any instance is
            // made, as a game's first instance makes the instances' shared
            // prototype, which it registers there. Made with no container
            // (no game loaded yet), the prototype stays unregistered for the
            // rest of the process, and the first collection a later test
            // runs frees it while every new instance still takes it.
            const int32_t generation = GC_CurrentGeneration();
            GC_SetCurrentGeneration(GC_LOAD_GENERATION);
            GCRootContainer_Create();
            GC_SetCurrentGeneration(generation);
        }
        Run_ResetPendingLists();
        m_oldRoom = Run_Room;
        Run_Room = new CRoom();
        // A room being played, with no change pending (earlier fatal errors
        // may have left one).
        PendingRoom = PENDING_ROOM_NONE;
    }
    ~InstanceWorld() {
        for (CRoomInstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive}) {
            while (CInstance* instance = list->m_pFirst) {
                list->Unlink(instance);
                InstanceIdMap_Remove(instance);
                delete instance;
            }
        }
        Run_ResetPendingLists();
        delete Run_Room;
        Run_Room = m_oldRoom;
        if (!m_keepObjects) {
            ObjectLists_Free();
            Object_FreeAll();
        }
    }
    InstanceWorld(const InstanceWorld&) = delete;
    InstanceWorld& operator=(const InstanceWorld&) = delete;

    CObject* AddObject(int32_t index, const char* name, int32_t parent = -1) {
        auto* object = new CObject(index);
        object->m_pName = MemoryManager_StrDup(name);
        object->m_ParentIndex = parent;
        Object_TableInsert(object);
        if (index >= Object_Count()) Object_SetCount(index + 1);
        return object;
    }
    // Links parents and completes the event maps once all objects are in.
    void Link() { Object_PrepareEventMaps(); }

    CInstance* AddInstance(int32_t id, int32_t objectIndex) {
        CInstance* instance = Instance_Create(id, objectIndex, true, 0, 0);
        InstanceIdMap_Insert(instance);
        Run_Room->m_Active.Append(instance);
        return instance;
    }

private:
    bool m_keepObjects;
    CRoom* m_oldRoom = nullptr;
};
