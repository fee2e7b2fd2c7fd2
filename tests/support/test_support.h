// Helpers shared by the tests: a fresh viewer, fixture files, and the
// memory screen read back as text and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "common/types.h"

// Resets the viewer settings, the render state and the memory console to
// program start, with `rows` text rows (the console gets rows + 1).
void fresh_viewer(int text_rows_wanted = 24);

// A temporary file with these bytes; removed when the object goes.
class FixtureFile {
public:
    explicit FixtureFile(const std::string& bytes);
    ~FixtureFile();
    FixtureFile(const FixtureFile&) = delete;
    FixtureFile& operator=(const FixtureFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Characters of one memory-screen row (80 bytes, raw cell bytes).
std::string row_text(int row);
// Attribute of one cell.
uint8_t attr_at(int row, int column);
// The row's characters with trailing blanks cut, for readable expectations.
std::string row_trimmed(int row);
