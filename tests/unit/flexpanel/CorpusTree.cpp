/*
 * Builds FlexNode trees from JSON test cases and writes their computed layouts as text, one line
 * per node in preorder. Corpus_Load reads a case and hands its "tree" member to the recursive
 * Build, which fills each node's style from the keys it knows. Corpus_Describe reads only the
 * layout fields, and nothing here computes them, so a caller has to run the layout between the
 * two. Corpus_Oracle passes corpus files to a Node script and returns what that prints.
 */
#include "tests/unit/flexpanel/CorpusTree.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Files/FlexPanel/FlexLayout.h"

namespace {

// One spelling and the number stored for it. The numbers go straight into the style's one-byte
// fields, so they must stay equal to what the layout code expects there.
struct Name {
    const char* name;
    int value;
};
// Shared by alignContent, alignItems and alignSelf; "initial" stores the same 4 as "stretch".
constexpr Name kAlign[] = {{"auto", 0}, {"stretch", 4}, {"center", 2}, {"flex-start", 1}, {"flex-end", 3},
                           {"space-between", 6}, {"space-around", 7}, {"space-evenly", 8}, {"initial", 4}};
constexpr Name kWrap[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
constexpr Name kDisplay[] = {{"flex", 0}, {"none", 1}};
constexpr Name kFlexDirection[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
constexpr Name kJustify[] = {{"flex-start", 0}, {"flex-end", 2}, {"center", 1}, {"space-between", 3},
                             {"space-around", 4}, {"space-evenly", 5}};
constexpr Name kDirection[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
constexpr Name kPositionType[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// Text that is not in the table leaves the field as FlexLayout_NewNode set it.
template <size_t N>
void SetNamed(uint8_t* field, const Name (&table)[N], json_object* v) {
    const char* text = json_object_get_string(v);
    for (const Name& n : table) {
        if (std::strcmp(n.name, text) == 0) {
            *field = static_cast<uint8_t>(n.value);
            return;
        }
    }
}

// A string converts only if it is a number to its end, which is why Length parses strings itself.
float Number(json_object* v) { return static_cast<float>(json_object_get_double(v)); }

// A JSON number is points. In a string, what stands where strtod stops decides: "50%" stops at the
// percent sign and gives 50 percent, "12px" stops at "p" and gives 12 points. Without allowAuto,
// "auto" has no digits to read and becomes 0 points.
FlexLength Length(json_object* v, bool allowAuto) {
    if (!json_object_is_type(v, json_type_string)) return FlexLength_Points(Number(v));
    const char* text = json_object_get_string(v);
    if (allowAuto && std::strncmp(text, "auto", 4) == 0) return FlexLength_Auto();
    char* end = nullptr;
    const float value = static_cast<float>(std::strtod(text, &end));
    return *end == '%' ? FlexLength_Percent(value) : FlexLength_Points(value);
}

struct EdgeKey {
    const char* suffix;
    int edge;
};
// The empty suffix lets the bare kind, such as "margin", set FLEX_EDGE_ALL. Suffixes are compared
// whole, so the order of the rows does not matter.
constexpr EdgeKey kEdges[] = {{"Left", FLEX_EDGE_LEFT}, {"Right", FLEX_EDGE_RIGHT}, {"Top", FLEX_EDGE_TOP},
                              {"Bottom", FLEX_EDGE_BOTTOM}, {"Start", FLEX_EDGE_START}, {"End", FLEX_EDGE_END},
                              {"Horizontal", FLEX_EDGE_HORIZONTAL}, {"Vertical", FLEX_EDGE_VERTICAL}, {"", FLEX_EDGE_ALL}};

// Tries key as kind plus an edge suffix: "marginLeft" with kind "margin" leaves "Left". Returns
// true once a value is stored, so that Build stops trying other kinds.
bool EdgeMember(const char* key, const char* kind, FlexLength* edges, json_object* v, bool isBorder) {
    const size_t n = std::strlen(kind);
    if (std::strncmp(key, kind, n) != 0) return false;
    for (const EdgeKey& e : kEdges) {
        if (std::strcmp(key + n, e.suffix) == 0) {
            edges[e.edge] = isBorder ? FlexLength_Points(Number(v)) : Length(v, false);
            return true;
        }
    }
    return false;
}

// Anything but an object, a missing tree included, gives a node with its default style. Keys are
// applied in the order the object holds them, so of two keys for one field, such as "gapRow" and
// "rowGap", the later one wins.
FlexNode* Build(json_object* desc) {
    FlexNode* node = FlexLayout_NewNode();
    if (!json_object_is_type(desc, json_type_object)) return node;
    FlexStyle& s = node->style;
    json_object_object_foreach(desc, key, v) {
        const std::string k = key;
        if (k == "alignContent") SetNamed(&s.alignContent, kAlign, v);
        else if (k == "alignItems") SetNamed(&s.alignItems, kAlign, v);
        else if (k == "alignSelf") SetNamed(&s.alignSelf, kAlign, v);
        else if (k == "display") SetNamed(&s.display, kDisplay, v);
        else if (k == "flexDirection") SetNamed(&s.flexDirection, kFlexDirection, v);
        else if (k == "flexWrap") SetNamed(&s.flexWrap, kWrap, v);
        else if (k == "justifyContent") SetNamed(&s.justifyContent, kJustify, v);
        else if (k == "direction") SetNamed(&s.direction, kDirection, v);
        else if (k == "position" || k == "positionType") SetNamed(&s.positionType, kPositionType, v);
        else if (k == "aspectRatio") s.aspectRatio = Number(v);
        else if (k == "flex") s.flex = Number(v);
        else if (k == "flexGrow") s.flexGrow = Number(v);
        else if (k == "flexShrink") s.flexShrink = Number(v);
        else if (k == "flexBasis") s.flexBasis = Length(v, true);
        else if (k == "gapColumn") s.gap[FLEX_GUTTER_COLUMN] = FlexLength_Points(Number(v));
        else if (k == "gapRow" || k == "rowGap") s.gap[FLEX_GUTTER_ROW] = FlexLength_Points(Number(v));
        else if (k == "gap") s.gap[FLEX_GUTTER_ALL] = FlexLength_Points(Number(v));
        else if (k == "width") s.size[0] = Length(v, true);
        else if (k == "height") s.size[1] = Length(v, true);
        else if (k == "minWidth") s.minSize[0] = Length(v, false);
        else if (k == "minHeight") s.minSize[1] = Length(v, false);
        else if (k == "maxWidth") s.maxSize[0] = Length(v, false);
        else if (k == "maxHeight") s.maxSize[1] = Length(v, false);
        else if (k == "marginInline") s.margin[FLEX_EDGE_LEFT] = s.margin[FLEX_EDGE_RIGHT] = Length(v, false);
        else if (k == "borderWidth") s.border[FLEX_EDGE_ALL] = FlexLength_Points(Number(v));
        else if (k == "left") s.position[FLEX_EDGE_LEFT] = Length(v, false);
        else if (k == "right") s.position[FLEX_EDGE_RIGHT] = Length(v, false);
        else if (k == "top") s.position[FLEX_EDGE_TOP] = Length(v, false);
        else if (k == "bottom") s.position[FLEX_EDGE_BOTTOM] = Length(v, false);
        else if (k == "start") s.position[FLEX_EDGE_START] = Length(v, false);
        else if (k == "end") s.position[FLEX_EDGE_END] = Length(v, false);
        else if (k == "horizontal") s.position[FLEX_EDGE_HORIZONTAL] = Length(v, false);
        else if (k == "vertical") s.position[FLEX_EDGE_VERTICAL] = Length(v, false);
        else if (k == "nodes") {
            if (!json_object_is_type(v, json_type_array)) continue;
            FlexLayout_RemoveAllChildren(node);
            for (size_t i = 0; i < json_object_array_length(v); ++i) {
                // Every array element yields a node, even one that is not an object, so i is
                // always the next free child index.
                FlexLayout_InsertChild(node, Build(json_object_array_get_idx(v, i)), static_cast<int64_t>(i));
            }
        } else if (!EdgeMember(key, "margin", s.margin, v, false) && !EdgeMember(key, "padding", s.padding, v, false)) {
            // The result is dropped because a key that matches no kind is simply ignored.
            EdgeMember(key, "border", s.border, v, true);
        }
    }
    return node;
}

std::string SourceDir() { return QX_SOURCE_DIR; }

}  // namespace

// A file that cannot be read or parsed gives the CorpusCase as constructed, with no root built.
CorpusCase Corpus_Load(const std::string& path) {
    CorpusCase result;
    json_object* file = json_object_from_file(path.c_str());
    if (file == nullptr) return result;
    json_object* size = json_object_object_get(file, "size");
    // A null entry means an undefined dimension: a size of [100, null] gives width 100 and height
    // NAN.
    auto dim = [&](size_t i) {
        json_object* v = json_object_array_get_idx(size, i);
        return v == nullptr ? NAN : static_cast<float>(json_object_get_double(v));
    };
    result.width = dim(0);
    result.height = dim(1);
    result.root = Build(json_object_object_get(file, "tree"));
    // Frees the whole JSON document, including the borrowed size and tree objects, so it must
    // follow Build. The nodes keep only converted numbers.
    json_object_put(file);
    return result;
}

std::string Corpus_Describe(FlexNode* root) {
    std::string out;
    std::vector<FlexNode*> stack{root};
    char line[160];
    while (!stack.empty()) {
        FlexNode* n = stack.back();
        stack.pop_back();
        // Negative zero is printed as 0, so the sign of a zero never makes two descriptions
        // differ. "%g" keeps six significant digits: 33.333332 becomes 33.3333.
        auto text = [](float v) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : static_cast<double>(v));
            return std::string(buf);
        };
        std::snprintf(line, sizeof line, "%s %s %s %s\n", text(n->layout.position[FLEX_LEFT]).c_str(),
                      text(n->layout.position[FLEX_TOP]).c_str(), text(n->layout.width).c_str(), text(n->layout.height).c_str());
        out += line;
        // Pushed last to first so that the first child is popped next. A root with children A and
        // B, where A holds A1, prints as root, A, A1, B.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::vector<std::string> Corpus_Files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/tests/flexpanel/corpus")) {
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    }
    // Directory iteration has no specified order; sorting gives each run the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// Needs both the installed package and a node command that runs. The package is looked for first,
// so no shell starts without it.
bool Corpus_OracleInstalled() {
    return std::filesystem::exists(SourceDir() + "/tests/flexpanel/oracle/node_modules/yoga-layout/package.json") &&
           std::system("node --version > /dev/null 2>&1") == 0;
}

// Returns an empty string when the oracle is not installed or the pipe cannot be opened. One Node
// process handles all the files.
std::string Corpus_Oracle(const std::vector<std::string>& files) {
    if (!Corpus_OracleInstalled()) return "";
    std::string command = "node " + SourceDir() + "/tests/flexpanel/yoga-oracle.mjs";
    // The quotes keep a path with spaces as one argument in the shell that popen starts.
    for (const std::string& f : files) command += " '" + f + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}
