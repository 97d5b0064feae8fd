#pragma once
// The flex panel corpus as the layout engine alone sees it: a corpus file
// ({"size": [w, h], "tree": {...}}) read with json-c and built into engine
// nodes by the runner builder's reading rules, written independently of it,
// so that the engine is checked against the outside oracle without the
// runner; and the oracle itself run under node.
#include <string>
#include <vector>

struct FlexNode;

struct CorpusCase {
    FlexNode* root = nullptr;
    float width = 0, height = 0;  // NaN for unbounded
};

// Reads and builds one corpus file; root is null when it does not parse.
CorpusCase Corpus_Load(const std::string& path);
// "left top width height" per node in pre-order, one line each.
std::string Corpus_Describe(FlexNode* root);
// The files of tests/flexpanel/corpus, sorted.
std::vector<std::string> Corpus_Files();
// The oracle's output for the files, or empty when node or the pinned
// yoga-layout is missing (scripts/install-deps.sh installs it).
std::string Corpus_Oracle(const std::vector<std::string>& files);
bool Corpus_OracleInstalled();
