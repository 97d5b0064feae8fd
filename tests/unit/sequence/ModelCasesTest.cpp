// Answers for the independent models in tests/e2e/sequence/: when the
// environment names a case file, each line is run through the runner's
// keyframe search or curve sampling and the answers written to the output
// file the environment names. Without those variables the tests do nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Platform/MemoryManager.h"

namespace sequence_test {
namespace {

bool CaseFiles(const char* inputVariable, std::ifstream& in, FILE** out) {
    const char* input = std::getenv(inputVariable);
    const char* output = std::getenv("QX_SEQUENCE_ANSWERS");
    if (!input || !output) return false;
    in.open(input);
    *out = std::fopen(output, "w");
    return in.good() && *out;
}

float F(std::istringstream& line) {
    double v;
    line >> v;
    return static_cast<float>(v);
}

// mode includeEnd wrapped stepScale length from to direction count (frame length)... ->
// found first0 last0 first1 last1
TEST(ModelCases, KeyframeSearch) {
    std::ifstream in;
    FILE* out = nullptr;
    if (!CaseFiles("QX_SEQUENCE_SEARCH_CASES", in, &out)) GTEST_SKIP() << "no case file";
    for (std::string text; std::getline(in, text);) {
        std::istringstream line(text);
        int mode, includeEnd, wrapped, count;
        line >> mode >> includeEnd >> wrapped;
        const float stepScale = F(line), length = F(line), from = F(line), to = F(line), direction = F(line);
        line >> count;
        auto* store = new CKeyFrameStore(KEY_GRAPHIC);
        for (int i = 0; i < count; ++i) {
            const float frame = F(line), span = F(line);
            store->AddKeyframe(false, false, new KeyChannelMap(1), frame, span);
        }
        int32_t first[2], last[2];
        const bool found = store->FindKeyframesCrossed(mode, first, last, includeEnd != 0, wrapped != 0, stepScale,
                                                       length, from, to, direction);
        std::fprintf(out, "%d %d %d %d %d\n", found ? 1 : 0, first[0], last[0], first[1], last[1]);
    }
    std::fclose(out);
}

// type iterations count (posx value inX inY outX outY)... -> count (x y)...
TEST(ModelCases, CurveSampling) {
    std::ifstream in;
    FILE* out = nullptr;
    if (!CaseFiles("QX_SEQUENCE_CURVE_CASES", in, &out)) GTEST_SKIP() << "no case file";
    for (std::string text; std::getline(in, text);) {
        std::istringstream line(text);
        int type, iterations, count;
        line >> type >> iterations >> count;
        auto* channel = new CAnimCurveChannel();
        channel->type = type;
        channel->iterations = iterations;
        auto** points = static_cast<CCurvePoint**>(
            MemoryManager::Alloc(sizeof(CCurvePoint*) * static_cast<uint64_t>(count + 1), __FILE__, __LINE__, true));
        for (int i = 0; i < count; ++i) {
            auto* point = new CCurvePoint();
            for (float* field : {&point->posx, &point->value, &point->inHandleX, &point->inHandleY, &point->outHandleX,
                                 &point->outHandleY})
                *field = F(line);
            points[i] = point;
        }
        channel->SetPoints(points, count);
        const int32_t samples = channel->GetSampleCount();
        std::fprintf(out, "%d", samples);
        for (int32_t i = 0; i < samples; ++i)
            std::fprintf(out, " %.9g %.9g", static_cast<double>(channel->samples[i].x), static_cast<double>(channel->samples[i].y));
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

}  // namespace
}  // namespace sequence_test
