// The pager: the view position, the key loop and its commands.
#pragma once

class LineStream;
struct PageIndex;

// Shows the open file until ESC; closes it and clears the screen.
void view_file(LineStream& stream, PageIndex& index);
