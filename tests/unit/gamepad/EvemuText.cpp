/*
 * Builds the text front to back in one string: format header, name, ids, an all-zero property
 * line, the capability masks and one line per axis. The event-type mask is derived from which
 * lists are filled, so extraTypes can claim a type that has no codes. The std::map puts the masks
 * out in ascending type order, and an empty list still yields its zero lines.
 */
#include "tests/unit/gamepad/EvemuText.h"

#include <cstdio>
#include <linux/input.h>
#include <map>

std::string EvemuText(const EvemuDescription& d) {
    char line[128];
    std::string out = "# EVEMU 1.3\nN: " + d.name + "\n";
    std::snprintf(line, sizeof line, "I: %04x %04x %04x %04x\n", d.bus, d.vendor, d.product, d.version);
    out += line;
    out += "P: 00 00 00 00 00 00 00 00\n";
    std::vector<int> types = {EV_SYN};
    if (!d.keys.empty()) types.push_back(EV_KEY);
    if (!d.axes.empty()) types.push_back(EV_ABS);
    types.insert(types.end(), d.extraTypes.begin(), d.extraTypes.end());
    std::vector<int> absCodes;
    for (const EvemuAxis& a : d.axes) absCodes.push_back(a.code);
    const std::map<int, std::pair<size_t, const std::vector<int>*>> masks = {
        {EV_SYN, {8, &types}}, {EV_KEY, {96, &d.keys}}, {EV_ABS, {8, &absCodes}}};
    for (const auto& [type, mask] : masks) {
        std::vector<uint8_t> bytes(mask.first);
        // Bits count from the low end of each byte: key 304 sets bit 0 of byte 38. Codes beyond
        // the mask are dropped.
        for (int bit : *mask.second)
            if (bit >= 0 && static_cast<size_t>(bit) / 8 < bytes.size()) bytes[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
        for (size_t off = 0; off < bytes.size(); off += 8) {
            std::snprintf(line, sizeof line, "B: %02x %02x %02x %02x %02x %02x %02x %02x %02x\n", type, bytes[off],
                          bytes[off + 1], bytes[off + 2], bytes[off + 3], bytes[off + 4], bytes[off + 5],
                          bytes[off + 6], bytes[off + 7]);
            out += line;
        }
    }
    for (const EvemuAxis& a : d.axes) {
        std::snprintf(line, sizeof line, "A: %02x %d %d %d %d 0\n", a.code, a.minimum, a.maximum, a.fuzz, a.flat);
        out += line;
    }
    return out;
}
