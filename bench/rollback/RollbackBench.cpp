// Rollback state benchmark (not a test): 100, 1,000 and 5,000 managed
// instances, each with 10 number members, a nested struct of 3 members and
// an array of 100 numbers, are saved into state bytes (one reused writer)
// and restored from them, beside a memcpy of the same number of bytes into
// a reused buffer. Each row gives the best of several runs in microseconds
// and the ratio to the copy (target: 20 or less for save and restore). Then,
// at 1,000 instances, a sync-test frame (save, load the previous state, save
// again) and an 8-frame rollback (load, then 8 saves), against one 60 fps
// frame of 16,667 microseconds (target: the rollback inside it).
//
// usage: bench_rollback [DIRECTORY]   (the directory of rollback.game)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "bench/support/BenchGame.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameStateBytes.h"

namespace {

constexpr int kRuns = 9;

template <typename Work>
double BestMicros(Work&& work, int repeat) {
    work();
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeat; ++i) work();
        double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                        repeat;
        if (best < 0 || micros < best) best = micros;
    }
    return best;
}

void Populate(CRoom* room, int count) {
    for (int n = 0; n < count; ++n) {
        CInstance* instance = room->AddInstance(0, static_cast<float>(n % 640), static_cast<float>(n / 640));
        for (int m = 0; m < 10; ++m) instance->AddReal(("m" + std::to_string(m)).c_str(), n * 10 + m);
        RValue nested;
        ZZObjectBase* object = Struct_NewPlain(&nested);
        object->AddReal("a", n);
        object->AddReal("b", -n);
        object->AddString("c", "nested");
        instance->AddValue("s", &nested);
        RValue_Free(&nested);
        RValue array;
        RValue_NewSizedArray(&array, 100);
        for (int i = 0; i < 100; ++i) RValue_InitReal(&array.arr->items[i], i * 0.5);
        instance->AddValue("arr", &array);
        RValue_Free(&array);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_rollback", directory + "/rollback.game")) return 1;
    RollbackInput_SetDefault();
    RollbackInput_Resize(2);
    printf("%-34s %12s %12s %8s\n", "shape", "micros", "memcpy", "ratio");
    StateBytesWriter writer;
    std::vector<int32_t> ids;
    for (int count : {100, 1000, 5000}) {
        CRoom* room = new CRoom();
        Run_SetCurrentRoom(room);
        Populate(room, count);
        int repeat = count >= 5000 ? 3 : (count >= 1000 ? 10 : 50);
        double save = BestMicros([&] { Rollback_WriteState(writer, ids, nullptr, nullptr); }, repeat);
        std::vector<uint8_t> state(writer.Data(), writer.Data() + writer.Size());
        std::vector<int32_t> savedIds = ids;
        std::vector<uint8_t> copy(state.size());
        double memcpyMicros = BestMicros([&] { memcpy(copy.data(), state.data(), state.size()); }, repeat * 20);
        double load = BestMicros(
            [&] {
                Rollback_ReadState(state.data(), static_cast<int32_t>(state.size()), savedIds.data() + 1,
                                   savedIds[0]);
            },
            repeat);
        char label[64];
        snprintf(label, sizeof label, "save %d instances (%zu bytes)", count, state.size());
        printf("%-34s %12.1f %12.2f %8.1f\n", label, save, memcpyMicros, save / memcpyMicros);
        snprintf(label, sizeof label, "restore %d instances", count);
        printf("%-34s %12.1f %12.2f %8.1f\n", label, load, memcpyMicros, load / memcpyMicros);
        if (count == 1000) {
            double syncTest = BestMicros(
                [&] {
                    Rollback_WriteState(writer, ids, nullptr, nullptr);
                    Rollback_ReadState(state.data(), static_cast<int32_t>(state.size()), savedIds.data() + 1,
                                       savedIds[0]);
                    Rollback_WriteState(writer, ids, nullptr, nullptr);
                },
                repeat);
            double rollback = BestMicros(
                [&] {
                    Rollback_ReadState(state.data(), static_cast<int32_t>(state.size()), savedIds.data() + 1,
                                       savedIds[0]);
                    for (int f = 0; f < 8; ++f) Rollback_WriteState(writer, ids, nullptr, nullptr);
                },
                repeat);
            printf("%-34s %12.1f %12s %8.2f\n", "sync-test frame, 1000 instances", syncTest, "60fps frame",
                   syncTest / 16667.0);
            printf("%-34s %12.1f %12s %8.2f\n", "8-frame rollback, 1000 instances", rollback, "60fps frame",
                   rollback / 16667.0);
        }
        Run_SetCurrentRoom(nullptr);
    }
    return 0;
}
