#pragma once
// The byte strings wire_fixtures.py lays out by hand from the message
// tables, by case name.
#include <fstream>
#include <map>
#include <string>
#include <vector>

inline const std::map<std::string, std::vector<uint8_t>>& RollbackNet_Fixtures() {
    static const std::map<std::string, std::vector<uint8_t>> fixtures = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        std::ifstream in(QX_SOURCE_DIR "/tests/unit/rollbacknet/wire_fixtures.txt");
        std::string name, hex;
        while (in >> name >> hex) {
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            out[name] = bytes;
        }
        return out;
    }();
    return fixtures;
}
