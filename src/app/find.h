// Find and search next: the text asked for or remembered. The search
// itself is each view's, over what it shows (the lines of the file, the
// canvas rows); both announce a long search the same way.
#pragma once

#include "common/search_text.h"

struct Session;

class Finder {
public:
    // F asks for a text; N takes the last one, and asks only before any
    // search. False when the prompt was cancelled. `any_character`: the
    // prompt takes UTF-8, not only printable ASCII.
    bool choose_text(Session& session, bool again, bool any_character = false);
    const SearchText& text() const { return last_; }

private:
    SearchText last_;
};

// "Please wait..." on the screen while a search that has run long goes on.
void announce_long_search(Session& session);
