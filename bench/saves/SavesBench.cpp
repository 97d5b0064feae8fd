// Saved-game benchmark (not a test). A room of 10,000 instances, each with
// ten number variables, saved with game_save_buffer and loaded with
// game_load_buffer (the load carried out as the next frame does), beside
// the same typed values written into a buffer and read back by buffer calls
// in C++ with no instance behind them. Each figure is the best of a few
// runs; "ratio" is the saved game's time over the typed calls' (target:
// 1.5 at most).
//
// usage: bench_saves [DIRECTORY]   (the directory of saves.game)
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/GCCollector.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int32_t kInstances = 10000;
constexpr int32_t kVariables = 10;
constexpr int32_t kFirstVariable = 100000;

double BestSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

void Put(IBuffer& b, int type, double v) {
    RValue value;
    RValue_InitReal(&value, v);
    b.Write(type, &value);
}

double Get(IBuffer& b, int type) {
    RValue value;
    b.Read(type, &value);
    const double v = RValue_IsNumber(&value) ? value.real : static_cast<double>(value.v64);
    RValue_Free(&value);
    return v;
}

// The values of one instance record, in its types: the fields, no path
// record, the layer id, then (slot id, kind word, number) per variable.
void WriteRecord(IBuffer& b, const CInstance& i) {
    Put(b, BUFFER_S32, i.i_id);
    Put(b, BUFFER_U32, i.m_Instflags);
    Put(b, BUFFER_S32, i.i_objectindex);
    Put(b, BUFFER_S32, i.i_spriteindex);
    for (float f : {i.i_imageindex, i.i_imagespeed, i.i_imagescalex, i.i_imagescaley, i.i_imageangle, i.i_imagealpha})
        Put(b, BUFFER_F32, f);
    Put(b, BUFFER_U32, i.i_imageblend);
    Put(b, BUFFER_S32, i.i_maskindex);
    for (float f : {i.i_depth, i.i_x, i.i_y, i.i_xstart, i.i_ystart, i.i_xprevious, i.i_yprevious, i.i_direction,
                    i.i_speed, i.i_friction, i.i_gravitydir, i.i_gravity, i.i_hspeed, i.i_vspeed, i.i_bbox[0],
                    i.i_bbox[2], i.i_bbox[1], i.i_bbox[3]})
        Put(b, BUFFER_F32, f);
    Put(b, BUFFER_S32, 0);
    for (int32_t alarm = 0; alarm < 12; ++alarm) Put(b, BUFFER_S32, i.GetAlarm(alarm));
    Put(b, BUFFER_S32, 0);
    Put(b, BUFFER_S32, i.i_layerid);
    Put(b, BUFFER_S32, kVariables);
    for (int32_t v = 0; v < kVariables; ++v) {
        Put(b, BUFFER_S32, kFirstVariable + v);
        Put(b, BUFFER_U32, KIND_NUMBER);
        Put(b, BUFFER_F64, v);
    }
}

double ReadRecord(IBuffer& b) {
    double sum = 0;
    sum += Get(b, BUFFER_S32) + Get(b, BUFFER_U32) + Get(b, BUFFER_S32) + Get(b, BUFFER_S32);
    for (int f = 0; f < 6; ++f) sum += Get(b, BUFFER_F32);
    sum += Get(b, BUFFER_U32) + Get(b, BUFFER_S32);
    for (int f = 0; f < 18; ++f) sum += Get(b, BUFFER_F32);
    for (int f = 0; f < 16; ++f) sum += Get(b, BUFFER_S32);
    for (int32_t v = 0; v < kVariables; ++v) sum += Get(b, BUFFER_S32) + Get(b, BUFFER_U32) + Get(b, BUFFER_F64);
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    InitBufferFunctions();
    if (!BenchGame_Load("bench_saves", directory + "/saves.game")) return 1;
    IO_VirtualKeysCreate();
    Room_ResizeLive(Room_Count());
    auto* room = new CRoom();
    room->CreateFromDefinition(Room_GetDefinition(0), false);
    Room_SetLive(0, room);
    Run_Room = room;
    Run_RoomIndex = 0;
    const int32_t object = Object_FindByName("obj_unit");
    for (int32_t n = 0; n < kInstances; ++n) {
        CInstance* instance = room->AddInstance(object, static_cast<float>(n % 640), static_cast<float>(n / 640));
        for (int32_t v = 0; v < kVariables; ++v) instance->AddRealAt(kFirstVariable + v, n * kVariables + v);
    }

    const int32_t saved = Buffer_Create(1 << 20, BUFFER_GROW, 1);
    const double save = BestSeconds(5, [&] { Buffer_Get(saved)->Seek(0, 0); }, [&] { Run_SaveGame(saved); });
    const int32_t bytes = Buffer_Get(saved)->m_Position;
    // The instances a load replaced are collected between runs, as a game's
    // frames would collect them, so that each load reuses their memory (a
    // full collection does nothing while headless).
    const double load = BestSeconds(5, [] {
        g_Headless = false;
        GC_Collect();
        g_Headless = true;
    }, [&] {
        Run_QueueLoadGameBuffer(saved);
        Run_ProcessQueuedLoad();
    });
    const bool loadedAll = Run_Room != nullptr && Run_Room->m_Active.m_Count == kInstances;

    IBuffer plain(1 << 20, BUFFER_GROW, 1);
    const double write = BestSeconds(5, [&] { plain.Seek(0, 0); }, [&] {
        for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next) WriteRecord(plain, *i);
    });
    double sum = 0;
    const double read = BestSeconds(5, [&] { plain.Seek(0, 0); }, [&] {
        for (int32_t n = 0; n < kInstances; ++n) sum += ReadRecord(plain);
    });

    std::printf("saved game of %d instances x %d variables: %d bytes%s\n", kInstances, kVariables, bytes,
                loadedAll ? "" : "  (the load lost instances)");
    std::printf("%-20s %12s %18s %8s\n", "", "best (ms)", "typed calls (ms)", "ratio");
    std::printf("%-20s %12.2f %18.2f %8.2f\n", "game_save_buffer", save * 1000, write * 1000, save / write);
    std::printf("%-20s %12.2f %18.2f %8.2f%s\n", "game_load_buffer", load * 1000, read * 1000, load / read,
                sum > 0 ? "" : "  (nothing read)");
    return 0;
}
