#pragma once
// Code for tests that prepare or run bytecode without loading a game:
// instruction lines in the assembler's text form, laid out by the game-file
// builder as the words of one code unit. Each reference to a variable or a
// function gets the id the test gives for its name, in the form the loader
// writes (a variable keeps the flag bits of its reference word).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct AssembledCode {
    std::vector<uint32_t> words;
    std::map<std::string, uint32_t> labels;  // byte position of each label
};

// The id of a referenced variable or function name.
using ReferenceIds = std::function<uint32_t(const std::string& name)>;

// Assembles `lines` (the body of a [code] section); fails the test when the
// code refers to a name and no ids are given.
AssembledCode AssembleCode(const std::string& lines, const ReferenceIds& idOf = nullptr);
