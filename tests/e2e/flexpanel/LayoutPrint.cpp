// Prints "left top width height" per node in pre-order for each corpus-format
// file given, laid out by the engine alone: the engine's side of
// random_trees.py, which compares it with the oracle's over random trees.
//
// usage: flexpanel_layout_print FILE.json...
#include <cstdio>

#include "Files/FlexPanel/FlexLayout.h"
#include "tests/unit/flexpanel/CorpusTree.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        CorpusCase c = Corpus_Load(argv[i]);
        if (c.root == nullptr) {
            std::fprintf(stderr, "flexpanel_layout_print: %s does not parse\n", argv[i]);
            return 1;
        }
        FlexLayout_Calculate(c.root, c.width, c.height, FLEX_DIR_LTR);
        std::fputs(Corpus_Describe(c.root).c_str(), stdout);
        FlexLayout_FreeRecursive(c.root, nullptr, nullptr);
    }
    return 0;
}
