// The list view: a pack's entries one to a row, the chosen one in reverse
// video, with "Entry N of M" on the status row. It moves the choice; the
// pager opens what is chosen.
#pragma once

#include "app/view.h"

class PackList;
struct Session;

class ListView final : public View {
public:
    explicit ListView(Session& session) : session_(session) {}

    // The list shown from now on.
    void show_list(PackList& list) { list_ = &list; }

    void show_fields() override;
    void show_top() override;
    void redraw() override;
    void resized() override;
    // The moves; the modes of the file views mean nothing here.
    bool run(Command command) override;
    // The next entry whose name holds the text becomes the chosen one.
    void find(const SearchText& text) override;
    KeysHelp keys_help() const override;

private:
    // Wider than 80 columns the list fills the text screen.
    bool on_text_screen() const;
    int width() const;
    int rows() const;
    bool wait_for_list();

    Session& session_;
    PackList* list_ = nullptr;
};
