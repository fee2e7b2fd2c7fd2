// The SAUCE box: who drew a file and how, shown over the text rows in
// light grey on blue until a key, then the screen as it was. The fields are
// the record's own bytes put into cells, so a control byte in a title shows
// as its glyph and never reaches the terminal.
#pragma once

#include <string>
#include <vector>

#include "art/file_kind.h"

struct Session;

// The box's lines, each of its inner width, as code page 437 bytes: the
// fields, then as many comment lines as `rows` leaves room for (the last
// line saying how many more there are when they do not all fit).
std::vector<std::string> sauce_box_lines(const FileKind& kind, int rows);

// Shows the record of `kind` until one key is read and used up; false, with
// nothing shown, when the file has no record.
bool show_sauce_box(Session& session, const FileKind& kind);
