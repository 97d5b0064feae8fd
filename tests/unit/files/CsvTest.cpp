// CSV text into a grid of string cells.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_CSV.h"
#include "Files/Support/Support_DSTables.h"
#include <map>
#include <string>
#include <utility>

namespace {

// Collects what CSV_Parse reports through a CSVSink. Both sizes stay -1 until the sink's first
// callback runs, which is how a test sees that no grid was begun. Cells are keyed {column, row}.
struct Grid {
    int columns = -1;
    int rows = -1;
    std::map<std::pair<int, int>, std::string> cells;

    // The sink holds a plain pointer to this Grid and both callbacks cast it back, so the Grid
    // must stay alive and in place until the parse has ended.
    CSVSink Sink() {
        return CSVSink{this,
                       [](void* user, int c, int r) {
                           auto* g = static_cast<Grid*>(user);
                           g->columns = c;
                           g->rows = r;
                           return true;
                       },
                       [](void* user, int c, int r, const char* text) { static_cast<Grid*>(user)->cells[{c, r}] = text; }};
    }
    // A cell that was not delivered reads as "<unset>" and one delivered empty reads as "", so a
    // short row and an empty cell stay distinct.
    std::string At(int c, int r) const {
        auto found = cells.find({c, r});
        return found != cells.end() ? found->second : "<unset>";
    }
};

Grid Parse(const std::string& text) {
    Grid grid;
    CSV_Parse(text.data(), text.size(), grid.Sink());
    return grid;
}

}  // namespace

// The first row fixes the width: "a,b" gives 2 columns, so the 3 in "1,2,3" is dropped. Only the
// listed cells are compared. The NUL case passes its length, 9, because a std::string built from
// the bare literal would end before the NUL.
TEST(Csv, RowsColumnsAndCells) {
    const struct Case {
        const char* name;
        std::string text;
        int columns, rows;
        std::map<std::pair<int, int>, std::string> cells;
    } cases[] = {
        {"CR LF rows, extra cell dropped", "a,b\r\n1,2,3\r\n", 2, 2, {{{0, 0}, "a"}, {{1, 0}, "b"}, {{0, 1}, "1"}, {{1, 1}, "2"}}},
        {"blank lines make no rows", "a,b\n1,2,3\n\n\n", 2, 2, {{{0, 0}, "a"}, {{1, 0}, "b"}, {{0, 1}, "1"}, {{1, 1}, "2"}}},
        {"lone CR and LF CR", "a\rb\n\rc", 1, 3, {{{0, 0}, "a"}, {{0, 1}, "b"}, {{0, 2}, "c"}}},
        {"a quoted cell alone is a row", "\"p\"\nq", 1, 2, {{{0, 0}, "p"}, {{0, 1}, "q"}}},
        {"quotes hold commas, quotes and breaks", "\"x,\"\"y\r\nz\",w\n", 2, 1, {{{0, 0}, "x,\"y\r\nz"}, {{1, 0}, "w"}}},
        {"last line without a break", "a,b\nc,d", 2, 2, {{{0, 1}, "c"}, {{1, 1}, "d"}}},
        {"empty cells", ",\n,x,", 2, 2, {{{0, 0}, ""}, {{1, 0}, ""}, {{0, 1}, ""}, {{1, 1}, "x"}}},
        {"short rows leave cells unset", "a,b,c\n1\n", 3, 2, {{{0, 1}, "1"}}},
        {"numbers stay text", "1.50,-2\n", 2, 1, {{{0, 0}, "1.50"}, {{1, 0}, "-2"}}},
        {"stops at a NUL byte", std::string("a,b\n\0c,d\n", 9), 2, 1, {{{1, 0}, "b"}}},
        {"unterminated quote runs to the end", "\"open,\nstill\n", 1, 1, {{{0, 0}, "open,\nstill\n"}}},
    };
    for (const Case& c : cases) {
        const Grid grid = Parse(c.text);
        EXPECT_EQ(grid.columns, c.columns) << c.name;
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        for (const auto& [at, value] : c.cells) EXPECT_EQ(grid.At(at.first, at.second), value) << c.name;
    }
    // The loop above does not look at cells a case leaves out, so these ask for two directly:
    // column 1 of the short row "1", and column 2 beyond a width of 2.
    const Grid shortRow = Parse("a,b,c\n1\n");
    EXPECT_EQ(shortRow.At(1, 1), "<unset>");
    EXPECT_EQ(Parse("a,b\n1,2,3\n").At(2, 1), "<unset>");
}

TEST(Csv, TextWithoutRowsMakesNoGrid) {
    // In the last text the NUL at index 0 ends the input before "abc", so even a length of 4
    // yields no row.
    for (const std::string& text : {std::string(""), std::string("\r\n\n\r"), std::string("\0abc", 4)}) {
        Grid grid;
        EXPECT_FALSE(CSV_Parse(text.data(), text.size(), grid.Sink()));
        EXPECT_EQ(grid.rows, -1) << "no grid was begun";
    }
}

TEST_F(FilesTest, CsvFilesComeFromTheSaveAreaThenTheBundle) {
    // "Table.csv" must find table.csv, so case is folded on the way to the bundle. The file saved
    // later under the same name must win while the bundle file is still there.
    WriteRootFile("work/assets/table.csv", "bundle\n");
    Grid fromBundle;
    ASSERT_TRUE(CSV_ReadFile("Table.csv", fromBundle.Sink()));
    EXPECT_EQ(fromBundle.At(0, 0), "bundle");
    ASSERT_TRUE(LoadSave_WriteFile("table.csv", "saved\n", 6));
    Grid fromSave;
    ASSERT_TRUE(CSV_ReadFile("table.csv", fromSave.Sink()));
    EXPECT_EQ(fromSave.At(0, 0), "saved");
    Grid missing;
    EXPECT_FALSE(CSV_ReadFile("missing.csv", missing.Sink()));
}

// load_csv's loader: the cells become the strings of a new grid; a row
// shorter than the first leaves real 0 where it has no cell.
TEST_F(FilesTest, CsvLoadFillsANewGrid) {
    ASSERT_TRUE(LoadSave_WriteFile("load.csv", "a,b\n1\n", 6));
    const int32_t index = CSV_Load("load.csv");
    CDS_Grid* grid = g_DsGrids.Get(index);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->width, 2);
    EXPECT_EQ(grid->height, 2);
    EXPECT_STREQ(SharedString_Text(grid->Cell(1, 0)->str), "b");
    EXPECT_STREQ(SharedString_Text(grid->Cell(0, 1)->str), "1");
    EXPECT_EQ(grid->Cell(1, 1)->kind, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(CSV_Load("missing.csv"), -1);
    // Comes last, since the checks above read through the grid pointer.
    DS_FreeAll();
}
