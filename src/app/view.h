// What the pager asks of the view it shows. Each view keeps its own
// position over the open file and takes the moves of the key table; the
// pager keeps the modes, the prompts and the loading of files, and switches
// between the views. A new way of showing a file is one more class here and
// one more ViewKind, with its case in the pager's switch_to.
#pragma once

#include <cstdint>
#include <span>

class SearchText;

// The commands of the key table.
enum class Command : uint8_t {
    none, next_page, previous_page, line_up, line_down, column_left, column_right, top, end,
    toggle_ansi, toggle_clrscr, toggle_view, toggle_text, find, search_next, load,
    // The file's SAUCE record in a box; iCE colours on or off.
    sauce, toggle_ice,
    // The pixel view on or off (from another view, the art view's); its
    // pixels doubled or not.
    toggle_pixels, zoom,
    // A pack's: Enter (in a file, the next page), the next and the previous
    // file of the list.
    open_entry, next_file, previous_file,
    quit, repaint, help,
    // p: the art view plays the file from its first byte.
    play,
};

// The views, one value for the one shown: a file's three, and a pack's list
// of entries (never a file's first view).
enum class ViewKind : uint8_t { line, art, text, list };

// The help screen's lines for a view: its own keys and what they do there
// (the pager adds those that mean the same everywhere).
using KeysHelp = std::span<const char* const>;

class View {
public:
    virtual ~View() = default;

    // The view's own fields of the status row (its indicators and what its
    // percentage is a share of).
    virtual void show_fields() = 0;
    // From the top of the file, drawn.
    virtual void show_top() = 0;
    virtual void redraw() = 0;
    // The terminal's size changed: a view drawn on the text screen lays
    // itself out again; the pc screen keeps its 80 columns whatever the size.
    virtual void resized() {}
    // A command of the key table: the moves, and whatever else the view
    // gives a meaning of its own. False leaves it to the pager.
    virtual bool run(Command command) = 0;
    // Forward from below the top line: the match shown at the top and
    // highlighted, or a flash saying why not.
    virtual void find(const SearchText& text) = 0;
    // Whether the Find prompt takes any UTF-8 character here, not only
    // printable ASCII; a view that does not finds such a text nowhere.
    virtual bool finds_any_character() const { return false; }
    virtual KeysHelp keys_help() const = 0;
};
