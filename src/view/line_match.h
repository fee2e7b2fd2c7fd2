// Whether a line shows a search text: the text against what the line shows
// on the screen (with ANSI display on, its bytes without control sequences
// and attribute codes), ignoring the case of ASCII letters. The search
// reads every line up to the index's reach, so the lines that cannot match
// are turned away many at a time by one vectorised pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/search_text.h"
#include "common/types.h"

// The line's first `length` bytes, as the reader gives them: up to its
// first NUL, with an LF only as the last byte (never part of a match).
// Nothing past them is read.
bool line_shows(const char* line, std::size_t length, const SearchText& text, bool ansi);

// How many of the bytes ahead, in whole lines (each up to and including its
// LF), cannot hold a line that shows the text: every line before the first
// that might. The search passes that many bytes of lines unread.
std::size_t lines_without(const char* bytes, std::size_t length, const SearchText& text, bool ansi);

// The first column of `cells` where a run of glyphs spells the text, or -1.
int find_in_cells(const ScreenCell* cells, int count, const SearchText& text);
