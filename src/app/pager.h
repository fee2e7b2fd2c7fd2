// The pager: the key loop over the view shown, and the commands that are
// not a view's own (the modes, find, load).
#pragma once

class LineStream;
struct PageIndex;
struct Session;

// Shows the open file until ESC; closes it and clears the screen.
void view_file(Session& session, LineStream& stream, PageIndex& index);
