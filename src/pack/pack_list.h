// The list of a pack: the names of the command line or the members of an
// archive, the entry chosen, the window of rows shown, and each row as it
// reads on the screen. SAUCE titles are read only for rows about to show,
// since a member's record lies at the end of data that must be unpacked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/types.h"
#include "pack/archive.h"

class SearchText;

struct PackEntry {
    enum class State { file, missing, not_regular, member };
    // As given on the command line, or the member's with its folders as the
    // list shows it (a UTF-8 name in code page 437 bytes; `member` keeps
    // the archive's own).
    std::string name;
    int64_t size = -1;  // -1: not known
    State state = State::file;
    ArchiveMember member;     // where a member is in its archive
    bool title_read = false;
    std::string title;        // "title by author" from the SAUCE record, if any
    // Its end was read (title_read) and holds a SAUCE record.
    bool has_record = false;
};

class PackList {
public:
    // The names of the command line, in order; each is looked at (stat) now.
    explicit PackList(const std::vector<std::string>& names);
    // The members of the archive open on `fd` (the list keeps and closes
    // it), FILE_ID.DIZ first; `rest`, when given, reads the headers after
    // the listing's.
    PackList(const std::string& archive_name, int fd, const ArchiveListing& listing,
             std::unique_ptr<ArchiveScan> rest = nullptr);
    ~PackList();
    PackList(const PackList&) = delete;
    PackList& operator=(const PackList&) = delete;

    std::size_t size() const { return entries_.size(); }
    const PackEntry& entry(std::size_t k) const { return entries_[k]; }
    bool of_archive() const { return archive_fd_ >= 0; }
    int archive_fd() const { return archive_fd_; }
    // The archive's name as given, or empty for the command line's names.
    const std::string& archive_name() const { return archive_name_; }

    // Headers are still to be read.
    bool loading() const { return rest_ != nullptr; }
    // The next batch of them, the members among them added (a FILE_ID.DIZ
    // in fewer folders than the first row's becomes the first row, the
    // entry chosen staying chosen); false once the list is whole.
    bool load_more();
    // The headers, all read, stopped at damage: the members after it are lost.
    bool damaged() const { return damaged_ && !loading(); }

    std::size_t chosen() const { return chosen_; }
    std::size_t top() const { return top_; }
    // The entry chosen, the window moved just enough to show it.
    void choose(std::size_t k, int rows);

    // The moves of the list over a window of `rows` rows.
    void line_up(int rows);
    void line_down(int rows);
    void page_up(int rows);
    void page_down(int rows);
    void home(int rows);
    void end(int rows);

    // The first entry after the chosen one whose name shows `text`, or -1.
    int64_t find(const SearchText& text) const;

    // The SAUCE titles of the entries from `first`, `count` of them, read
    // where not read yet. A member above 4 MiB gets none, and one call
    // unpacks at most 8 MiB: the entries past that are read at a later call.
    void read_titles(std::size_t first, std::size_t count);
    // The `width` cells (80 or more; fewer count as 80) of entry k's row,
    // in `attr`.
    void row_cells(std::size_t k, uint8_t attr, ScreenCell* cells, int width = SCREEN_COLS) const;

    // "Entry N of M" (", damaged" after it for a damaged list) and "N/M"
    // for the chosen entry.
    std::string entry_field() const;
    std::string position() const;

private:
    void keep_visible(int rows);
    // `keep_choice`: the entry chosen stays chosen (once the list shows).
    // `tails`: the last bytes of some of them, in their order.
    void add_members(const std::vector<ArchiveMember>& members, bool keep_choice, const std::vector<MemberTail>& tails);
    // Entry k (a FILE_ID.DIZ) becomes the first row; the one that was leads no more.
    void lead_with(std::size_t k, bool keep_choice);

    std::vector<PackEntry> entries_;
    std::string archive_name_;
    int archive_fd_ = -1;
    std::size_t chosen_ = 0;
    std::size_t top_ = 0;
    bool has_lead_ = false;  // entries_[0] is a FILE_ID.DIZ put first
    std::unique_ptr<ArchiveScan> rest_;
    bool damaged_ = false;
};

// The first members of the archive on `fd`, as many as a screen of the
// list needs and the SAUCE records of its first rows read on the way;
// `rest` reads the headers after them, when there are more.
ArchiveListing list_pack(int fd, std::unique_ptr<ArchiveScan>& rest);

// The size column: bytes right-aligned in 10, whole KiB with "K" above
// 9,999,999; what a name that cannot be viewed is instead.
std::string size_field(const PackEntry& entry);
// The SAUCE title and author as the list shows them, from the last bytes of
// a file (the whole file when it is shorter); empty without a record.
std::string sauce_title(const std::string& tail);
// Whether the member may show after its first screenful, the rest unpacked
// while its view waits: its end was read and holds no SAUCE record, or it
// is too large for its end to be read for the list. Any other is unpacked
// whole first, since its record can choose the art view.
bool shows_before_whole(const PackEntry& entry);
// Whether those bytes end in a SAUCE record.
bool has_sauce(const std::string& tail);
