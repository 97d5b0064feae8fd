#pragma once
// The header chunk (GEN8) of a game file and the [header] section that sets
// its fields. Every game file gets a header; the defaults make a game that
// runs without help (debugging support disabled, so the runner does not wait
// for a debugger).
#include "tools/gamebuild/GameBuilder.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gamebuild {

// Information flag bits of the header.
namespace HeaderFlag {
inline constexpr uint32_t Fullscreen = 0x1;
inline constexpr uint32_t Vsync = 0x2;
inline constexpr uint32_t Resizable = 0x40;
inline constexpr uint32_t F11Fullscreen = 0x80;
inline constexpr uint32_t StoreBuild = 0x1000;
inline constexpr uint32_t ExtensionFlag = 0x10000;
} // namespace HeaderFlag

struct HeaderSettings {
    std::string tag = "GEN8";          // "none" writes no header chunk
    uint8_t debugDisabled = 1;
    uint8_t bytecodeVersion = 17;
    uint16_t field02 = 0;
    uint32_t field04 = 0;
    std::optional<std::string> config = std::string("Default");
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> guid{};
    std::optional<std::string> projectName = std::string("Game");
    std::array<uint32_t, 4> field2C{};
    uint32_t windowWidth = 800;
    uint32_t windowHeight = 480;
    uint32_t flags = HeaderFlag::Vsync;
    uint32_t field48 = 0;
    std::array<uint8_t, 16> field4C{};
    uint64_t field5C = 0;
    std::optional<std::string> displayName = std::string("Game");
    uint64_t field68 = 0;
    uint64_t functionMask = ~0ull;
    uint32_t field78 = 0;
    uint32_t debuggerPort = 6502;
    std::vector<uint32_t> roomOrder;
    std::array<uint64_t, 5> integrity{};
    float gameSpeed = 60.0f;
};

// Writes the header chunk, first in the file. The integrity block and the
// game speed are written for version 14 and above only.
void WriteHeader(Game& game, const HeaderSettings& header);
// Makes sure the game gets a header from Game::State<HeaderSettings>() when
// it is finished.
void EnsureHeader(Game& game);

} // namespace gamebuild
