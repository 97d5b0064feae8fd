// Script rendering benchmark (not a test). Three shapes, each printed with
// its ratio against its reference:
//   writers: a script loop writing 999,999 vertices (a vertex_position and
//     a vertex_colour call each) with the fast writers, with the validating
//     ones, and with both made an empty built-in (the reference: the cost of
//     the calls themselves);
//   submits: the written buffer (999,999 vertices, degenerate triangles, so
//     rasterising costs nothing) submitted each frame frozen and not. The
//     frozen submit is set beside the back end drawing the same GL buffer
//     directly; the non-frozen one beside the back end uploading the bytes
//     into a GL buffer and drawing it, every frame, as a GL program must for
//     vertices that can change between frames (the references);
//   blend switches: 10,000 quads a frame with the blend mode switched every
//     1, 10 and 100 quads: switches, flushes and texture binds per frame.
// Targets: writers <= 1.3 x the empty call; frozen <= 1.1 x direct,
// non-frozen <= 2 x direct upload and draw.
//
// usage: bench_gpu_scripts [DIRECTORY [FRAMES]]   (the directory of
// gpu_scripts.game; the GL shapes need an X display: scripts/xvfb.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kRuns = 5;
constexpr double kCalls = 2 * 999999.0;
constexpr int kQuads = 10000;

void EmptyBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

// GL's draw calls, counted on their way to the driver.
int s_glDraws = 0;
decltype(g_GL.DrawArrays) s_realDrawArrays = nullptr;
decltype(g_GL.DrawElements) s_realDrawElements = nullptr;
void CountedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++s_glDraws;
    s_realDrawArrays(mode, first, count);
}
void CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++s_glDraws;
    s_realDrawElements(mode, count, type, indices);
}

// Best time of the writer script; *buffer receives the buffer it wrote.
double BestWriterRun(int32_t* buffer) {
    const int32_t id = Script_FindIdByName("bench_writers");
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        VertexBuffer_DeleteAll();
        RValue result;
        RValue_InitUndefined(&result);
        const auto start = std::chrono::steady_clock::now();
        const bool ran = Script_Run(id, global, global, 0, &result, nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ran || !RValue_IsRef(&result)) return -1;
        *buffer = RValue_RefIndexOf(&result);
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

void Writers(int32_t* written) {
    std::printf("%-34s %10s %12s %8s\n", "writers (999,999 vertices)", "best (s)", "ns per call", "ratio");
    struct Case {
        const char* name;
        void (*install)();
    } cases[] = {
        {"empty built-in (reference)",
         [] {
             Builtin_ReplaceRoutine("vertex_position", EmptyBuiltin);
             Builtin_ReplaceRoutine("vertex_colour", EmptyBuiltin);
         }},
        {"fast writer", [] { VertexBuffer_RegisterWriters(0); }},
        {"validating writer", [] { VertexBuffer_RegisterWriters(1); }},
    };
    double reference = 0;
    for (const Case& c : cases) {
        c.install();
        int32_t buffer = -1;
        const double seconds = BestWriterRun(&buffer);
        if (seconds < 0) {
            std::printf("%-34s %10s\n", c.name, "(failed)");
            continue;
        }
        if (reference == 0) reference = seconds;
        std::printf("%-34s %10.4f %12.1f %8.2f\n", c.name, seconds, seconds / kCalls * 1e9, seconds / reference);
        *written = buffer;  // the last run's, written by the validating writers
    }
}

void Submits(int32_t id, int frames) {
    CVertexBuffer* plain = VertexBuffer_Get(id);
    if (plain == nullptr || plain->vertexCount == 0) return;
    // A frozen twin of the same bytes.
    const int32_t twin = VertexBuffer_Create(plain->capacity);
    CVertexBuffer* frozen = VertexBuffer_Get(twin);
    std::copy(plain->data, plain->data + plain->writeOffset, frozen->data);
    frozen->writeOffset = plain->writeOffset;
    frozen->vertexCount = plain->vertexCount;
    frozen->format = plain->format;
    if (VertexBuffer_Freeze(frozen) != 0) {
        std::printf("submits: the frozen buffer could not be made\n");
        return;
    }
    // The bytes a GL program would upload each frame, into a buffer of its own.
    VertexBufferGL* streamed = Graphics::NewVertexBufferGL();
    constexpr int kWrittenOften = 2;
    if (!Graphics::CreateVertexBufferGL(streamed, plain->format, static_cast<int32_t>(plain->vertexCount), kWrittenOften)) {
        std::printf("submits: the GL buffer could not be made\n");
        Graphics::FreeVertexBufferGL(streamed);
        return;
    }
    const int n = static_cast<int>(plain->vertexCount);
    const auto bytes = static_cast<int32_t>(plain->writeOffset);
    std::printf("\n%-34s %10s %15s %8s\n", "submits (999,999 vertices)", "ms/frame", "GL draws/frame", "ratio");
    struct Case {
        const char* name;
        bool reference;  // the ratio of the cases after it is against this one
        std::function<void()> frame;
    } cases[] = {
        {"direct draw (reference)", true,
         [&] { Graphics::DrawVertexBuffer(PRIM_TRIANGLES, n, 0, frozen->format, nullptr, frozen->gl); }},
        {"frozen submit", false, [&] { VertexBuffer_Submit(twin, PRIM_TRIANGLES, nullptr, 0, -1); }},
        {"direct upload and draw (reference)", true,
         [&] {
             Graphics::UploadVertexBufferGL(streamed, plain->data, bytes);
             Graphics::DrawVertexBuffer(PRIM_TRIANGLES, n, 0, plain->format, nullptr, streamed);
         }},
        {"non-frozen submit", false, [&] { VertexBuffer_Submit(id, PRIM_TRIANGLES, nullptr, 0, -1); }},
    };
    s_realDrawArrays = g_GL.DrawArrays;
    s_realDrawElements = g_GL.DrawElements;
    g_GL.DrawArrays = CountedDrawArrays;
    g_GL.DrawElements = CountedDrawElements;
    double reference = 0;
    for (const Case& c : cases) {
        s_glDraws = 0;
        const BenchFrames run = BenchFrames_Run(frames, true, [&] {
            c.frame();
            Graphics::Flush();
        });
        const double perFrame = run.ms / frames;
        if (c.reference) reference = perFrame;
        // The warm-up frame is counted too.
        std::printf("%-34s %10.3f %15.1f %8.2f\n", c.name, perFrame, static_cast<double>(s_glDraws) / (frames + 1),
                    perFrame / reference);
    }
    g_GL.DrawArrays = s_realDrawArrays;
    g_GL.DrawElements = s_realDrawElements;
    Graphics::FreeVertexBufferGL(streamed);
}

void BlendSwitches(int frames) {
    std::printf("\n%-34s %10s %10s %10s %10s\n", "10,000 quads, blend switch every", "ms/frame", "switches",
                "flushes", "binds");
    for (int every : {1, 10, 100}) {
        int switches = 0;
        const int flushesBefore = Graphics::BatchFlushCount(), bindsBefore = Graphics::GetTextureBindCount();
        const BenchFrames run = BenchFrames_Run(frames, false, [&] {
            for (int i = 0; i < kQuads; ++i) {
                if (i % every == 0) {
                    GPU_SetBlendMode((i / every) % 2);
                    ++switches;
                }
                const float x = static_cast<float>(i % 600), y = static_cast<float>((i / 600) % 400);
                Graphics::DrawTexturedQuad(nullptr, 0xFFFFFFFFu, x, y, x + 8, y + 8, 0, 0, 1, 1);
            }
            Graphics::Flush();
        });
        const double counted = frames + 1;  // the warm-up frame is counted too
        std::printf("%-34d %10.3f %10.0f %10.0f %10.0f\n", every, run.ms / frames, switches / counted,
                    (Graphics::BatchFlushCount() - flushesBefore) / counted,
                    (Graphics::GetTextureBindCount() - bindsBefore) / counted);
    }
    GPU_SetBlendMode(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    BenchGame_Start();
    if (!BenchGame_Load("bench_gpu_scripts", directory + "/gpu_scripts.game")) return 1;
    int32_t written = -1;
    Writers(&written);
    if (!BenchWindow_Open("bench_gpu_scripts")) return 1;
    Submits(written, frames);
    BlendSwitches(frames);
    VertexBuffer_DeleteAll();
    BenchWindow_Close();
    return 0;
}
