// The atlas text: a page name line, its "key: value" lines, then its regions
// (a name line, then indented "key: value" lines); a blank line ends a page.
#include <cstdlib>
#include <cstring>

#include "Files/Animation/SkelRuntime.h"

namespace Skel {

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// Up to four comma-separated integers; the count read.
int ReadInts(const std::string& value, int* out, int most) {
    int n = 0;
    const char* p = value.c_str();
    // Reading stops at the first thing that is not a number, and the callers compare the count, so
    // a line with too few values changes nothing.
    while (n < most && *p != '\0') {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out[n++] = static_cast<int>(v);
        p = end;
        while (*p == ' ' || *p == ',') ++p;
    }
    return n;
}

}  // namespace

const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
    // The first of several regions with one name wins. The pointer goes into the vector and holds
    // only while regions is not changed.
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

bool ParseAtlas(const char* text, size_t length, Atlas& atlas, std::string& error) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The index runs one past the text so that a last line without a line break is kept too.
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            lines.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            page = nullptr;
            region = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (page == nullptr) {
                atlas.pages.push_back({line, 0, 0, false, nullptr});
                page = &atlas.pages.back();
            } else {
                AtlasRegion r;
                r.name = line;
                // A region keeps the index of its page and not a pointer, since the page vector
                // can move as it grows.
                r.page = static_cast<int>(atlas.pages.size()) - 1;
                atlas.regions.push_back(r);
                // Taken again after each push, because the push may have moved the regions.
                region = &atlas.regions.back();
            }
            continue;
        }
        if (page == nullptr) {
            error = "atlas: a key line before any page: " + line;
            return false;
        }
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        int v[4] = {};
        // Until a region is named, key lines belong to the page; "size" therefore means the page's
        // size here and the region's size further down.
        if (region == nullptr) {
            if (key == "size" && ReadInts(value, v, 2) == 2) {
                page->width = v[0];
                page->height = v[1];
            } else if (key == "pma") {
                page->pma = value == "true";
            }
            continue;
        }
        if (key == "bounds" && ReadInts(value, v, 4) == 4) {
            region->x = v[0], region->y = v[1], region->width = v[2], region->height = v[3];
        } else if (key == "xy" && ReadInts(value, v, 2) == 2) {
            region->x = v[0], region->y = v[1];
        } else if (key == "size" && ReadInts(value, v, 2) == 2) {
            region->width = v[0], region->height = v[1];
        } else if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        }
    }
    // Done after all lines are read, since a region's place and size can come on separate lines in
    // any order.
    for (AtlasRegion& r : atlas.regions) {
        const AtlasPage& p = atlas.pages[r.page];
        if (p.width <= 0 || p.height <= 0 || r.width < 0 || r.height < 0) {
            error = "atlas: page \"" + p.name + "\" has no size";
            return false;
        }
        // A rotated region lies on its side in the page. One of 10 by 20 at 0, 0 covers 20 by 10,
        // which on a 100 by 100 page gives u2 = 0.2 and v2 = 0.1.
        const int w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
        r.u = static_cast<float>(r.x) / p.width;
        r.v = static_cast<float>(r.y) / p.height;
        r.u2 = static_cast<float>(r.x + w) / p.width;
        r.v2 = static_cast<float>(r.y + h) / p.height;
    }
    return true;
}

}  // namespace Skel
