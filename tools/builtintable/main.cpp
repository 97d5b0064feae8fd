// build/builtintable: registers every built-in the way the runner does at
// start-up and writes what the registration tables hold.
//   builtintable --source FILE       the builder's table (C++), rewritten only when it changes
//   builtintable --reference FILE    the game maker's reference (Markdown)
//   builtintable --check FILE        fails when FILE is not the reference the tables make
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/builtintable/Formats.h"
#include "tools/builtintable/Registration.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Leaves a file that already holds the text alone, so that what is built
// from it is not built again.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    if (ReadAll(path) == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "builtintable: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr, "usage: builtintable --source FILE | --reference FILE | --check FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    const std::string mode = argv[1], path = argv[2];
    if (mode != "--source" && mode != "--reference" && mode != "--check") return Usage();
    const builtintable::Registration registration = builtintable::CollectRegistration();
    if (mode == "--source") return WriteIfChanged(path, builtintable::BuilderSource(registration)) ? 0 : 1;
    const std::string reference = builtintable::ReferenceMarkdown(registration);
    if (mode == "--reference") return WriteIfChanged(path, reference) ? 0 : 1;
    if (ReadAll(path) == reference) return 0;
    std::fprintf(stderr,
                 "%s does not list the built-ins the runner registers.\n"
                 "Refresh it with: cmake --build build --target builtin_reference\n",
                 path.c_str());
    return 1;
}
