// Flex panel benchmark (not a test): for trees of 100, 1,000 and 10,000 nodes
// of three shapes (balanced: four children a node; deep: chains of 50 in a
// wrapping row; wide: one wrapping row), the best of several rounds of
//   - building the tree from its JSON text (flexpanel_create_node's work:
//     parse, convert to a struct, build), beside node's JSON.parse plus
//     building the same tree with yoga-layout 3.2.1 (target: 2.0 or less);
//   - laying it out at 1920 x 1080 (flexpanel_calculate_layout's work),
//     beside yoga-layout's calculateLayout of the same tree (target: 1.0 or
//     less).
// Each side is timed inside its own process around the work alone; the trees
// and their texts come from tests/flexpanel/yoga-oracle.mjs, so both sides
// build the same text. Needs node and the oracle (scripts/install-deps.sh).
//
// usage: bench_flexpanels
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kRounds = 5;

std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

std::string Oracle(const std::string& arguments) {
    return Run("node " QX_SOURCE_DIR "/tests/flexpanel/yoga-oracle.mjs " + arguments);
}

double Micros(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    BenchGame_Start();
    if (!BenchGame_Load("bench_flexpanels", QX_SOURCE_DIR "/bench/flexpanels/flexpanels.game")) return 1;
    if (Oracle("--bench-json wide 2").empty()) {
        std::fprintf(stderr, "bench_flexpanels: node or yoga-layout 3.2.1 is missing (scripts/install-deps.sh)\n");
        return 1;
    }
    std::printf("%-16s %12s %12s %7s %12s %12s %7s\n", "shape", "build us", "node us", "ratio", "layout us",
                "yoga us", "ratio");
    for (const char* shape : {"balanced", "deep", "wide"}) {
        for (int count : {100, 1000, 10000}) {
            const std::string args = std::string(shape) + " " + std::to_string(count);
            std::string text = Oracle("--bench-json " + args);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            double yogaLayout = 0, nodeBuild = 0;
            if (std::sscanf(Oracle("--bench " + args + " " + std::to_string(kRounds)).c_str(), "%lf %lf", &yogaLayout,
                            &nodeBuild) != 2) {
                std::fprintf(stderr, "bench_flexpanels: no timing from node for %s\n", args.c_str());
                return 1;
            }
            double build = 1e300, layout = 1e300;
            for (int round = 0; round < kRounds; ++round) {
                RValue source;
                source.flags = 0;
                RValue_InitString(&source, text.c_str());
                auto start = std::chrono::steady_clock::now();
                FlexNode* root = FlexPanel_CreateNode();
                FlexPanel_BuildFromValue(root, &source);
                build = std::min(build, Micros(start));
                RValue_Free(&source);
                start = std::chrono::steady_clock::now();
                FlexLayout_Calculate(root, 1920, 1080, FLEX_DIR_LTR);
                layout = std::min(layout, Micros(start));
                FlexPanel_DeleteNode(root, true);
            }
            std::printf("%-16s %12.1f %12.1f %7.2f %12.1f %12.1f %7.2f\n", (std::string(shape) + " " + std::to_string(count)).c_str(),
                        build, nodeBuild, build / nodeBuild, layout, yogaLayout, layout / yogaLayout);
        }
    }
    std::printf("targets: build ratio 2.0 or less, layout ratio 1.0 or less\n");
    return 0;
}
