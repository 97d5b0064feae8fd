/*
 * Splits file names purely as text and runs a search whose results are all gathered when it
 * starts. The functions that answer a directory look at the disk only when the text gives them
 * none. The search lives in one shared list: starting it drops the earlier search, fills the list
 * from both roots through a callback and answers the first name, and each later step only moves an
 * index. Files that appear or vanish during a walk therefore do not change it.
 */
#include "Files/Buffer/File_Names.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveFileNames.h"
#include "Files/Support/Support_UTF8.h"
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Offset of the last separator, or -1.
long LastSeparator(const char* text) {
    const char* found = UTF8_FindLast(text, '/', '\\');
    // An offset of 0 means a leading separator, which is why callers tell 0 apart from -1.
    return found != nullptr ? found - text : -1;
}

// The directory of the file the bare name names: its save-area path, else
// its bundle path, up to (not including) the last separator.
std::string DirectoryOfExisting(const char* name) {
    char mapped[LOADSAVE_PATH_SIZE];
    // The && and || order matters: mapped holds the path of the first root that both has the file
    // and maps the name, and is read only when one of them did.
    const bool found = (LoadSave_SaveFileExists(name) && LoadSave_GetSavePath(mapped, name) == 0) ||
                       (LoadSave_BundleFileExists(name) && LoadSave_GetBundlePath(mapped, name) == 0);
    if (!found) return "";
    const long cut = LastSeparator(mapped);
    return cut > 0 ? std::string(mapped, static_cast<size_t>(cut)) : "";
}

struct FindList {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    size_t position = 0;
    bool active = false;
} g_Find;

void AddFound(void* list, const char* name) {
    auto* found = static_cast<FindList*>(list);
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    // The set only rejects repeats; the vector keeps the order of discovery, which the set could
    // not give.
    if (found->seen.insert(name).second) found->names.emplace_back(name);
}

}  // namespace

std::string FileName_Name(const char* name) {
    if (name == nullptr) return "";
    const long cut = LastSeparator(name);
    // With no separator cut is -1, so the whole name is answered; "a/b.txt" has cut 1 and gives
    // "b.txt", and "a/" gives "".
    return name + (cut + 1);
}

std::string FileName_Path(const char* name) {
    if (name == nullptr || name[0] == '\0') return "";
    const long cut = LastSeparator(name);
    std::string path = cut >= 0 ? std::string(name, static_cast<size_t>(cut + 1)) : DirectoryOfExisting(name);
    if (!path.empty() && !IsSeparator(path.back())) path.push_back('/');
    return path;
}

std::string FileName_Dir(const char* name) {
    if (name == nullptr) return "";
    const long cut = LastSeparator(name);
    std::string dir = cut > 0 ? std::string(name, static_cast<size_t>(cut)) : "";
    if (dir.empty()) dir = DirectoryOfExisting(name);
    // One trailing separator goes, so "a//b" is first cut to "a/" and then gives "a"; the size
    // test keeps a lone "/".
    if (dir.size() >= 2 && IsSeparator(dir.back())) dir.pop_back();
    return dir;
}

std::string FileName_Ext(const char* name) {
    const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    return dot != nullptr ? dot : "";
}

std::string FileName_ChangeExt(const char* name, const char* extension) {
    if (name == nullptr) name = "";
    if (extension == nullptr) extension = "";
    if (const char* dot = std::strrchr(name, '.')) return std::string(name, static_cast<size_t>(dot - name)) + extension;
    // An empty extension leaves a name without a dot unchanged instead of ending it in a bare dot.
    if (extension[0] == '\0' || extension[0] == '.') return std::string(name) + extension;
    return std::string(name) + "." + extension;
}

std::string FileFind_First(const char* mask) {
    FileFind_Close();
    char savePattern[LOADSAVE_PATH_SIZE];
    char bundlePattern[LOADSAVE_PATH_SIZE];
    const bool save = mask != nullptr && mask[0] != '\0' && LoadSave_GetSavePath(savePattern, mask) == 0;
    const bool bundle = mask != nullptr && mask[0] != '\0' && LoadSave_GetBundlePath(bundlePattern, mask) == 0;
    // Save area first: a name in both places is listed once, as saved.
    File_FindMatches(AddFound, &g_Find, nullptr, save ? savePattern : nullptr);
    File_FindMatches(AddFound, &g_Find, bundle ? bundlePattern : nullptr, nullptr);
    if (g_Find.names.empty()) return "";
    g_Find.active = true;
    return g_Find.names[0];
}

std::string FileFind_Next() {
    if (!g_Find.active) return "";
    // The first name was already answered by FileFind_First, so the index moves before it is read.
    ++g_Find.position;
    return g_Find.position < g_Find.names.size() ? g_Find.names[g_Find.position] : "";
}

void FileFind_Close() { g_Find = FindList{}; }
