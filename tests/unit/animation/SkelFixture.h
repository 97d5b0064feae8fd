#pragma once
// The hand-written stickman fixture the skeleton tests share: its path
// (without extension) and its texts, a model read from them, and shapely's
// answers to polygon queries (bounds_model.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonModel.h"

inline std::string SkelFixturePath() { return std::string(QX_SOURCE_DIR) + "/tests/unit/animation/fixture/stickman"; }

inline std::string SkelReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A model read from the fixture's texts, without page textures.
struct FixtureModel : CSkeletonModel {
    FixtureModel() {
        std::string error, warnings;
        const std::string a = SkelReadText(SkelFixturePath() + ".atlas"), j = SkelReadText(SkelFixturePath() + ".json");
        atlas = new Skel::Atlas();
        EXPECT_TRUE(Skel::ParseAtlas(a.data(), a.size(), *atlas, error)) << error;
        skeletonData = Skel::ReadSkeletonJson(j.data(), j.size(), *atlas, error, warnings);
        EXPECT_NE(skeletonData, nullptr) << error;
        generation = 1;
    }
};


// Shapely's answers for the queries, one per line.
inline std::vector<double> ShapelyAnswers(const std::string& input) {
    char path[] = "/tmp/qx-bounds-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    FILE* f = fdopen(fd, "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    const std::string command = "/usr/bin/python3 " + std::string(QX_SOURCE_DIR) +
                                "/tests/unit/animation/bounds_model.py < " + path;
    std::vector<double> answers;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        double v;
        while (std::fscanf(pipe, "%lf", &v) == 1) answers.push_back(v);
        pclose(pipe);
    }
    std::remove(path);
    return answers;
}
