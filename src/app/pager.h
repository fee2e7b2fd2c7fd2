// The pager: the key loop over the view shown, and the commands that are
// not a view's own (the modes, find, load, the files of a list).
#pragma once

class LineStream;
class PackList;
struct PageIndex;
struct Session;

// Shows the open file until ESC; closes it and clears the screen.
void view_file(Session& session, LineStream& stream, PageIndex& index);
// Shows the list, opening its entries into `stream` (closed now), until ESC
// on the list or `q` anywhere; clears the screen.
void view_pack(Session& session, PackList& list, LineStream& stream, PageIndex& index);
