// Parses every document of a corpus directory the way json_parse does and
// compares with the expectation its name carries: y_ must parse, n_ must
// not, i_ may go either way but must not crash. A deviation listed in the
// allow file (a documented leniency of the reader) is counted, not failed.
// Every document is also read into a ds map the way json_decode reads one:
// a map must be made exactly when the document parses to an object, and
// writing that map and reading the text back must give the same text.
//
//   json_corpus_check <directory of case files> [allow file]
#include <dirent.h>
#include <json-c/json.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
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

bool ParsesToObject(const std::string& text) {
    int error = 0;
    json_object* tree = JSON_ParseText(text.c_str(), &error);
    bool object = error == json_tokener_success && json_object_get_type(tree) == json_type_object;
    json_object_put(tree);
    return object;
}

// The map's spaced text, "" when there is none.
std::string MapText(int32_t index) {
    char* text = nullptr;
    DS_MapToJSONText(index, &text);
    std::string copy = text ? text : "";
    MemoryManager::Free(text);
    return copy;
}

// What is wrong with the document's reading into a ds map, "" when nothing.
std::string CheckMapReading(const std::string& text) {
    const int32_t map = DS_MapFromJSONText(text.c_str());
    std::string problem;
    if ((map >= 0) != ParsesToObject(text)) {
        problem = map >= 0 ? "made a map of a document that is no object" : "made no map of an object";
    } else if (map >= 0) {
        const std::string written = MapText(map);
        const int32_t again = DS_MapFromJSONText(written.c_str());
        if (again < 0) problem = "could not read its own map text back";
        else if (MapText(again) != written) problem = "map text changed when read back";
        DS_MapDestroy(again);
    }
    DS_MapDestroy(map);
    return problem;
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
        const std::string mapProblem = CheckMapReading(text.str());
        if (!mapProblem.empty()) {
            ++failures;
            std::printf("ds map %s: %s\n", mapProblem.c_str(), name.c_str());
        }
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
