#pragma once
// Comma-separated text: rows end at CR or LF outside quotes (blank lines
// make no rows), cells at commas outside quotes; a doubled quote inside
// quotes is one quote character. load_csv turns the cells into a ds_grid
// through a sink.
#include <cstddef>
#include <cstdint>

struct CSVSink {
    void* user;
    // Called once with the grid size (columns from the first row); false
    // stops the load.
    bool (*begin)(void* user, int columns, int rows);
    // Every cell whose column is below the column count, as text.
    void (*cell)(void* user, int column, int row, const char* text);
};

// Feeds the cells of text (length bytes, or up to a NUL byte) to the sink.
// False when the text holds no row or the sink refused it.
bool CSV_Parse(const char* text, size_t length, const CSVSink& sink);
// Reads name from the save area, else the bundle, and parses it. False when
// the file is in neither place or holds no row.
bool CSV_ReadFile(const char* name, const CSVSink& sink);
// The index of a new ds_grid holding the file's cells as strings, or -1 when
// the file is missing or holds no row.
int32_t CSV_Load(const char* name);
