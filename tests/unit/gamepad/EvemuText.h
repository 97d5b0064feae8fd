#pragma once
// Writes a device description in the evemu text format from its parts, so
// that a test states only the keys and axes its device has.
#include <cstdint>
#include <string>
#include <vector>

struct EvemuAxis {
    int code;
    int32_t minimum, maximum, fuzz, flat;
};

struct EvemuDescription {
    std::string name = "Test Pad";
    uint16_t bus = 3, vendor = 0x7e57, product = 0x0001, version = 0x0100;
    std::vector<int> keys;
    std::vector<EvemuAxis> axes;
    std::vector<int> extraTypes;  // event types beyond EV_KEY and EV_ABS (or instead, when those are empty)
};

std::string EvemuText(const EvemuDescription& d);
