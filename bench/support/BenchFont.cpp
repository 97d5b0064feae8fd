/*
 * Stages DejaVu Sans under assets in a fresh temporary directory and makes that the working
 * directory. Cached paths are dropped and the assets directory reset only afterwards; a failed
 * step returns false.
 */
#include "bench/support/BenchFont.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Files/IO/Linux/LoadSave.h"

bool BenchFont_StageDejaVu(std::string* root) {
    char pattern[] = "/tmp/qx_bench_font.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    *root = pattern;
    std::error_code error;
    std::filesystem::create_directories(*root + "/assets", error);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", *root + "/assets/dejavusans.ttf",
                               error);
    if (error || chdir(root->c_str()) != 0) return false;
    LoadSave_ForgetCachedPaths();
    SetDefaultAssetsDir();
    return true;
}
