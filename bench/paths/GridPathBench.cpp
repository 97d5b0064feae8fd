// The grid search part of bench_paths: mp_grid_path, called as compiled
// code calls the built-in, on 100 x 100 and 1000 x 1000 grids that are open,
// maze-like or hold an unreachable goal, beside a plain breadth-first search
// over a std::vector grid written the way a game programmer writes one (a
// visited array and a std::queue per search, the route rebuilt from
// parents). Both sides search four-way and produce the route's points. Rows
// give microseconds of processor time per search (target ratio: 1.5 or
// less); a line under each says whether a search after the first allocated:
// the search queue and the path's storage must stay where they were.
#include <cstdio>
#include <ctime>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "bench/paths/PathsBench.h"
#include "bench/support/BenchBuiltin.h"

namespace {

struct Shape {
    std::string name;
    int32_t width, height;
    std::vector<char> blocked;  // x + y * width
    int32_t sx, sy, gx, gy;
};

Shape Open(int32_t w, int32_t h) {
    return Shape{"open", w, h, std::vector<char>(static_cast<size_t>(w) * h, 0), 1, 1, w - 2, h - 2};
}

// A perfect maze carved by a depth-first walk (rooms on odd cells), with a
// few extra openings; opposite corners are joined the long way round.
Shape Maze(int32_t w, int32_t h) {
    Shape s{"maze", w, h, std::vector<char>(static_cast<size_t>(w) * h, 1), 1, 1, w - 2, h - 2};
    auto cell = [&](int32_t x, int32_t y) -> char& { return s.blocked[static_cast<size_t>(y) * w + x]; };
    std::mt19937 random(12345);
    std::vector<std::pair<int32_t, int32_t>> stack = {{1, 1}};
    cell(1, 1) = 0;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        std::pair<int32_t, int32_t> options[4];
        int n = 0;
        for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}})
            if (x + dx > 0 && x + dx < w - 1 && y + dy > 0 && y + dy < h - 1 && cell(x + dx, y + dy)) options[n++] = {dx, dy};
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        auto [dx, dy] = options[random() % n];
        cell(x + dx / 2, y + dy / 2) = 0;
        cell(x + dx, y + dy) = 0;
        stack.emplace_back(x + dx, y + dy);
    }
    for (int32_t i = 0; i < w * h / 200; ++i) cell(1 + random() % (w - 2), 1 + random() % (h - 2)) = 0;
    return s;
}

// An open grid whose goal sits inside a closed ring: the wave fills the grid.
Shape Unreachable(int32_t w, int32_t h) {
    Shape s = Open(w, h);
    s.name = "unreachable";
    s.gx = w / 2, s.gy = h / 2;
    for (int32_t x = s.gx - 2; x <= s.gx + 2; ++x)
        for (int32_t y = s.gy - 2; y <= s.gy + 2; ++y)
            if (x == s.gx - 2 || x == s.gx + 2 || y == s.gy - 2 || y == s.gy + 2) s.blocked[static_cast<size_t>(y) * w + x] = 1;
    return s;
}

// The plain search.
std::vector<std::pair<int32_t, int32_t>> PlainRoute(const Shape& s) {
    const int32_t w = s.width, h = s.height;
    std::vector<int32_t> parent(static_cast<size_t>(w) * h, -1);
    std::queue<int32_t> queue;
    const int32_t start = s.sy * w + s.sx, goal = s.gy * w + s.gx;
    parent[start] = start;
    queue.push(start);
    std::vector<std::pair<int32_t, int32_t>> route;
    while (!queue.empty()) {
        const int32_t at = queue.front();
        queue.pop();
        if (at == goal) {
            for (int32_t c = goal; c != start; c = parent[c]) route.emplace_back(c % w, c / w);
            route.emplace_back(s.sx, s.sy);
            return {route.rbegin(), route.rend()};
        }
        const int32_t x = at % w, y = at / w;
        const int32_t next[4] = {x > 0 ? at - 1 : -1, x < w - 1 ? at + 1 : -1, y > 0 ? at - w : -1, y < h - 1 ? at + w : -1};
        for (int32_t n : next) {
            if (n < 0 || s.blocked[n] || parent[n] >= 0) continue;
            parent[n] = at;
            queue.push(n);
        }
    }
    return route;
}

double Micros(std::clock_t started) {
    return 1000000.0 * static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
}

void Run(const Shape& s, int repeats) {
    const int32_t grid = MotionGrid_Create(0, 0, s.width, s.height, 1, 1);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            if (s.blocked[static_cast<size_t>(y) * s.width + x]) MotionGrid_AddCell(grid, x, y);
    const int32_t pathIndex = Path_Add();
    const BenchBuiltin gridPath("mp_grid_path");
    RValue args[7] = {BenchReal(grid), BenchReal(pathIndex), BenchReal(s.sx), BenchReal(s.sy), BenchReal(s.gx), BenchReal(s.gy), BenchReal(0)};
    auto search = [&] { return gridPath.Call(7, args).real != 0; };

    // The first search may grow the queue and the path; later ones must not.
    const bool found = search();
    const CPath* path = Path_Get(pathIndex);
    const PathComputedPoint* storage = path->GetComputed();
    const int32_t capacity = MotionGrid_QueueCapacity();
    std::clock_t started = std::clock();
    for (int i = 0; i < repeats; ++i) search();
    const double ours = Micros(started) / repeats;
    const bool kept = path->GetComputed() == storage && MotionGrid_QueueCapacity() == capacity;

    size_t plainLength = 0;
    started = std::clock();
    for (int i = 0; i < repeats; ++i) plainLength = PlainRoute(s).size();
    const double plain = Micros(started) / repeats;

    const std::string work = "mp_grid_path " + s.name + " " + std::to_string(s.width) + "x" + std::to_string(s.height);
    PathsBench_Row(work, static_cast<long>(s.width) * s.height, ours, plain);
    std::printf("    route %d points (plain: %zu); %s\n", found ? path->GetCount() : 0, plainLength,
                kept ? "no allocation after the first search" : "ALLOCATED after the first search");
    MotionGrid_Destroy(grid);
    Path_Delete(pathIndex);
}

void RunGridSearch() {
    for (int32_t size : {100, 1000}) {
        const int repeats = size == 100 ? 400 : 6;
        Run(Open(size, size), repeats);
        Run(Maze(size + 1, size + 1), repeats);
        Run(Unreachable(size, size), repeats);
    }
}

PathsBenchPart s_gridSearch("grid search", RunGridSearch);

}  // namespace
