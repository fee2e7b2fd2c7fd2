// The pager: the key loop over the view shown, and the commands that are
// not a view's own (the modes, find, load, the files of a list).
#pragma once

#include <string>

#include "app/view.h"

class LineStream;
class PackList;
struct PageIndex;
struct Session;

// Shows the open file until ESC; closes it and clears the screen. `name`
// is the file's, whose extension can say its format ("" for standard input).
// Gives the view shown when the reader left.
ViewKind view_file(Session& session, LineStream& stream, PageIndex& index, const std::string& name = "");
// Shows the list, opening its entries into `stream` (closed now), until ESC
// on the list or `q` anywhere; clears the screen.
ViewKind view_pack(Session& session, PackList& list, LineStream& stream, PageIndex& index);
