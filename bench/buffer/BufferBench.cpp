// Buffer benchmark (not a test). Bulk operations on 64 MB (buffer_copy,
// buffer_fill, buffer_md5, buffer_compress) beside the same work done by
// memcpy, memset, OpenSSL's MD5 and zlib's compress called directly; then
// ten million u32 writes and reads from a script loop beside the same loop
// calling a built-in that does no work. Each figure is the best of a few
// runs in MB/s; "ratio" is the direct call's speed over the buffer's (1.0 =
// as fast, higher = the buffer is slower).
//
// usage: bench_buffer [DIRECTORY]   (the directory of buffer.game)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <openssl/evp.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kSize = 64 << 20;
constexpr double kMB = 1 << 20;

double BestSeconds(int runs, const std::function<void()>& work) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

void Line(const char* what, double bytes, double buffer, double direct) {
    std::printf("%-18s %12.1f %12.1f %8.2f\n", what, bytes / kMB / buffer, bytes / kMB / direct, direct > 0 ? buffer / direct : 0);
}

// The data compression sees: text-like bytes that deflate to about a third.
void FillCompressible(uint8_t* data, int size) {
    std::mt19937 random(1);
    const char* words[] = {"buffer ", "quoxel ", "save ", "load ", "frame ", "value "};
    for (int i = 0; i < size; ++i) data[i] = (random() % 8 == 0) ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(words[i / 7 % 6][i % 7]);
}

double RunScript(const char* name, double* result) {
    const int32_t id = Script_FindIdByName(name);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    return BestSeconds(3, [&] {
        RValue out;
        RValue_InitUndefined(&out);
        Script_Run(id, global, global, 0, &out, nullptr);
        *result = RValue_IsNumber(&out) ? out.real : -1;
        RValue_Free(&out);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();

    Buffer_Standard source(kSize, BUFFER_FIXED, 1);
    Buffer_Standard destination(kSize, BUFFER_FIXED, 1);
    FillCompressible(source.m_pData, kSize);
    source.m_UsedSize = kSize;
    std::vector<uint8_t> plainSource(source.m_pData, source.m_pData + kSize);
    std::vector<uint8_t> plainDestination(kSize);

    std::printf("%-18s %12s %12s %8s\n", "operation (64 MB)", "buffer MB/s", "direct MB/s", "ratio");
    Line("buffer_copy", kSize, BestSeconds(5, [&] { source.Copy(0, -1, &destination, 0); }),
         BestSeconds(5, [&] { std::memcpy(plainDestination.data(), plainSource.data(), kSize); }));
    RValue byte;
    RValue_InitReal(&byte, 7);
    Line("buffer_fill", kSize, BestSeconds(5, [&] { destination.Fill(0, -1, BUFFER_U8, &byte, -1, true); }),
         BestSeconds(5, [&] { std::memset(plainDestination.data(), 7, kSize); }));
    Line("buffer_md5", kSize, BestSeconds(3, [&] {
             RValue digest;
             RValue_InitUndefined(&digest);
             source.MD5(&digest, 0, -1);
             RValue_Free(&digest);
         }),
         BestSeconds(3, [&] {
             unsigned char digest[EVP_MAX_MD_SIZE];
             unsigned int length = 0;
             EVP_Digest(plainSource.data(), kSize, digest, &length, EVP_md5(), nullptr);
         }));
    Line("buffer_compress", kSize, BestSeconds(2, [&] {
             int length = 0;
             MemoryManager::Free(source.Compress(0, -1, &length));
         }),
         BestSeconds(2, [&] {
             uLongf length = compressBound(kSize);
             std::vector<uint8_t> out(length);
             compress(out.data(), &length, plainSource.data(), kSize);
         }));

    if (!BenchGame_Load("bench_buffer", directory + "/buffer.game")) return 1;
    double result = 0;
    RunScript("bench_setup", &result);
    const double bytes = 10000000.0 * 4;
    const double calls = RunScript("bench_calls_only", &result);
    const double writes = RunScript("bench_write", &result);
    const bool wroteAll = result == bytes;
    const double reads = RunScript("bench_read", &result);
    const bool readAll = result == 9999999.0 * 10000000.0 / 2;
    std::printf("\n%-30s %10s %12s %18s\n", "script loop (10M x u32)", "best (s)", "MB/s", "x loop of no-op calls");
    std::printf("%-30s %10.3f %12s %18.2f\n", "no-op built-in calls", calls, "-", 1.0);
    std::printf("%-30s %10.3f %12.1f %18.2f%s\n", "buffer_write u32", writes, bytes / kMB / writes, writes / calls,
                wroteAll ? "" : "  (wrong position)");
    std::printf("%-30s %10.3f %12.1f %18.2f%s\n", "buffer_read u32", reads, bytes / kMB / reads, reads / calls,
                readAll ? "" : "  (wrong sum)");
    return 0;
}
