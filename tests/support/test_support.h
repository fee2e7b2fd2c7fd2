// Helpers shared by the tests: a fresh session, fixture files, and the
// memory screen read back as text and attributes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session.h"
#include "common/types.h"

// A session as a run starts it: the settings of program start with `rows`
// text rows, and a memory console of rows + 1 rows.
std::unique_ptr<Session> fresh_session(int text_rows_wanted = 24);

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
std::string row_text(const TextConsole& console, int row);
// Attribute of one cell.
uint8_t attr_at(const TextConsole& console, int row, int column);
// The row's characters with trailing blanks cut, for readable expectations.
std::string row_trimmed(const TextConsole& console, int row);

// A private TMPDIR for one test, put back afterwards.
class TmpdirFor {
public:
    explicit TmpdirFor(const std::string& value) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirFor() {
        if (had_) ::setenv("TMPDIR", old_.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    bool had_ = false;
    std::string old_;
};
