// load_csv as scripts call it: the grid it makes, checked against the
// Part's own case and against Python's csv module reading the cases of the
// csv-spectrum suite (the ones whose quoting the loader's rules share), and
// bad input.
#include "FileBuiltinsTest.h"

#include <cstdio>
#include <map>

#include "Files/Code/SharedString.h"
#include "Files/Support/Support_DSGrid.h"
#include "Files/Support/Support_DSTables.h"

namespace {
// Writes csv files to the save directory, loads them with load_csv and compares the grid, turned
// into text by Show, with the expected text. That text is either spelled out in the test or
// produced by Python, which runs Python's csv module over the same files. Both sides write '|'
// between cells and <n> for a cell that was padded, so they compare as plain strings. The grids
// stay in g_DsGrids until TearDown frees them.
class CsvBuiltinTest : public FileBuiltinsTest {
protected:
    void TearDown() override {
        // The grids live in a global table, so they would otherwise carry over into the next test.
        DS_FreeAll();
        FileBuiltinsTest::TearDown();
    }
    // The grid as lines of cells joined by '|', strings as they are, other
    // kinds as <n>; "no grid" for -1.
    static std::string Show(double index) {
        CDS_Grid* grid = g_DsGrids.Get(static_cast<int32_t>(index));
        if (grid == nullptr) return "no grid";
        std::string text;
        for (int32_t y = 0; y < grid->height; ++y) {
            for (int32_t x = 0; x < grid->width; ++x) {
                const RValue* cell = grid->Cell(x, y);
                text += x > 0 ? "|" : "";
                text += RValue_IsString(cell) ? SharedString_Text(cell->str) : "<n>";
            }
            text += "\n";
        }
        return text;
    }
    // The same cells as Python's csv module reads each file (blank rows
    // dropped, rows cut or padded to the first row's width), by file name.
    std::map<std::string, std::string> Python(const std::vector<std::string>& names) {
        // The script prints a NUL, the file name, a NUL and then the rows, as neither names nor
        // cells here contain a NUL. Opening with newline="" lets the csv module see \r\n
        // unchanged. Padding adds w cells and cuts to w: with a width of 3, the row 1,2 becomes
        // 1|2|<n>. The script sits in single quotes for the shell, so it must not contain one
        // itself.
        std::string command =
            "python3 -c 'import csv, sys\n"
            "for name in sys.argv[1:]:\n"
            "    rows = [r for r in csv.reader(open(name, newline=\"\", encoding=\"utf-8\")) if r]\n"
            "    w = len(rows[0]) if rows else 0\n"
            "    sys.stdout.write(\"\\0\" + name.rsplit(\"/\", 1)[1] + \"\\0\")\n"
            "    for r in rows: sys.stdout.write(\"|\".join((r + [\"<n>\"] * w)[:w]) + \"\\n\")\n'";
        for (const std::string& name : names) command += " '" + savePrefix + name + "'";
        std::string out;
        // If the command cannot be started or prints nothing, the map comes back empty and the
        // size check in the caller reports it.
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        std::map<std::string, std::string> byName;
        // Each round starts with at on the NUL before a name; nameEnd is the NUL after it and next
        // the one that opens the following file. For the last file next is npos, so the rows run
        // to the end of the output and the following find ends the loop.
        for (size_t at = 0; (at = out.find('\0', at)) != std::string::npos;) {
            const size_t nameEnd = out.find('\0', at + 1);
            const size_t next = out.find('\0', nameEnd + 1);
            byName[out.substr(at + 1, nameEnd - at - 1)] = out.substr(nameEnd + 1, next == std::string::npos ? std::string::npos : next - nameEnd - 1);
            at = next;
        }
        return byName;
    }
};

TEST_F(CsvBuiltinTest, ThePartsFourLines) {
    // The first row fixes the width at 3. The short row is padded, the blank line is dropped, the
    // quoted comma stays inside its cell and the surplus 5 is cut off.
    WriteSave("four.csv", "a,b,c\n1,2\n\n\"x,y\",3,4,5\n");
    EXPECT_EQ(Show(CallReal("load_csv", {Str("four.csv")})), "a|b|c\n1|2|<n>\nx,y|3|4\n");
}

TEST_F(CsvBuiltinTest, SpectrumCasesReadAsPythonReadsThem) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"comma_in_quotes.csv", "first,last,address,city,zip\nJohn,Doe,120 any st.,\"Anytown, WW\",08123"},
        {"empty.csv", "a,b,c\n1,\"\",\"\"\n2,3,4"},
        {"empty_crlf.csv", "a,b,c\r\n1,\"\",\"\"\r\n2,3,4"},
        {"escaped_quotes.csv", "a,b\n1,\"ha \"\"ha\"\" ha\"\n3,4\n"},
        {"json.csv", "key,val\n1,\"{\"\"type\"\": \"\"Point\"\", \"\"coordinates\"\": [102.0, 0.5]}\"\n"},
        {"newlines.csv", "a,b,c\n1,2,3\n\"Once upon \na time\",5,6\n7,8,9\n"},
        {"newlines_crlf.csv", "a,b,c\r\n1,2,3\r\n\"Once upon \r\na time\",5,6\r\n7,8,9\r\n"},
        {"quotes_and_newlines.csv", "a,b\n1,\"ha \n\"\"ha\"\" \nha\"\n3,4\n"},
        {"simple.csv", "a,b,c\n1,2,3\n"},
        {"simple_crlf.csv", "a,b,c\r\n1,2,3\r\n"},
        {"utf8.csv", "a,b,c\n1,2,3\n4,5,\xca\xa4"},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        // All files have to be on disk before the single Python run below reads them.
        WriteSave(c.name, c.text);
        names.push_back(c.name);
    }
    const std::map<std::string, std::string> expected = Python(names);
    // Stops the test here if Python left a file out, because at() below would throw for the
    // missing name.
    ASSERT_EQ(expected.size(), names.size());
    for (const auto& c : cases) EXPECT_EQ(Show(CallReal("load_csv", {Str(c.name)})), expected.at(c.name)) << c.name;
}

TEST_F(CsvBuiltinTest, BadInput) {
    // Input of nothing but line ends makes no grid. An unterminated quote takes everything up to
    // the end of the data into its cell, line ends and commas included; the last \n of that
    // expected text is the one Show adds per row.
    const struct {
        const char* text;
        const char* grid;
    } cases[] = {
        {"", "no grid"},
        {"\r\n\n\r", "no grid"},
        {"a,\"unterminated\nb,c\n", "a|unterminated\nb,c\n\n"},
        {"last,line", "last|line\n"},
    };
    for (const auto& c : cases) {
        WriteSave("bad.csv", c.text);
        EXPECT_EQ(Show(CallReal("load_csv", {Str("bad.csv")})), c.grid) << c.text;
    }
    // The length of 10 is needed because a plain literal would end at the NUL in the middle.
    WriteSave("nul.csv", std::string("a,b\nc\0d,e\n", 10));
    const double withNul = CallReal("load_csv", {Str("nul.csv")});
    EXPECT_NE(Show(withNul), "no grid");
    // A missing file and a path that leads out of the directory both answer -1 and not a grid
    // index.
    EXPECT_EQ(CallReal("load_csv", {Str("missing.csv")}), -1);
    EXPECT_EQ(CallReal("load_csv", {Str("../outside.csv")}), -1);
}

}  // namespace
