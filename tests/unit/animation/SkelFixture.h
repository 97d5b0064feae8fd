#pragma once
// The hand-written stickman fixture the skeleton tests share: its path
// (without extension) and its texts.
#include <fstream>
#include <sstream>
#include <string>

inline std::string SkelFixturePath() { return std::string(QX_SOURCE_DIR) + "/tests/unit/animation/fixture/stickman"; }

inline std::string SkelReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
