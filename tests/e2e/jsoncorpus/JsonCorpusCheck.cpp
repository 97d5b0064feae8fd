// Parses every document of a corpus directory the way json_parse does and
// compares with the expectation its name carries: y_ must parse, n_ must
// not, i_ may go either way but must not crash. A deviation listed in the
// allow file (a documented leniency of the reader) is counted, not failed.
//
//   json_corpus_check <directory of case files> [allow file]
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Quoxel.h"

namespace {

std::set<std::string> ReadAllowList(const char* path) {
    std::set<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string name = line.substr(0, line.find_first_of(" \t"));
        if (!name.empty()) names.insert(name);
    }
    return names;
}

bool Parses(const std::string& text) {
    RValue value;
    bool ok = JSON_Parse(&value, text.c_str());
    RValue_Free(&value);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: json_corpus_check <case directory> [allow file]\n");
        return 2;
    }
    MarkMainThread();
    std::set<std::string> allowed = ReadAllowList(argc > 2 ? argv[2] : QX_JSON_ALLOWED);
    DIR* dir = opendir(argv[1]);
    if (dir == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 2 && name[1] == '_') names.push_back(name);
    }
    closedir(dir);
    int checked = 0, allowedDeviations = 0, failures = 0;
    for (const std::string& name : names) {
        std::ifstream in(std::string(argv[1]) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        bool parsed = Parses(text.str());
        ++checked;
        bool deviates = (name[0] == 'y' && !parsed) || (name[0] == 'n' && parsed);
        if (!deviates) continue;
        if (allowed.count(name) != 0) {
            ++allowedDeviations;
            continue;
        }
        ++failures;
        std::printf("%s %s\n", parsed ? "accepted" : "rejected", name.c_str());
    }
    std::printf("%d documents, %d allowed deviations, %d failures\n", checked, allowedDeviations, failures);
    return failures == 0 ? 0 : 1;
}
