// A row of W columns: column 1 blank, the name in 2 to W - 49, the size
// right-aligned in W - 47 to W - 38, the SAUCE title from W - 36 to W - 1
// (at 80: 2 to 31, 33 to 42, 44 to 79). The cells hold bytes, which the
// screen shows as code page 437 glyphs, so no byte of a name ever reaches
// the terminal raw; a UTF-8 name is turned into those bytes first.
#include "pack/pack_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "art/sauce.h"
#include "common/cp437.h"
#include "view/line_match.h"

namespace {

// The columns counted from the row's end, so a wider row widens the name.
constexpr int NAME_COLUMN = 2;
constexpr int NAME_END_FROM_RIGHT = 49;   // the name's last column: W - 49
constexpr int SIZE_COLUMN_FROM_RIGHT = 47;
constexpr int SIZE_CHARS = 10;
constexpr int TITLE_COLUMN_FROM_RIGHT = 36;
constexpr int TITLE_CHARS = 36;  // to column W - 1
// The largest size shown in bytes; 10000000 already becomes 9765K.
constexpr int64_t LARGEST_IN_BYTES = 9999999;

// A member whose record would lie further in than this is not unpacked for
// its title: art is far smaller, and what is larger (a program, a video) has
// no record worth the wait. A zip states its sizes, so such a member costs
// nothing; one without a stated size is given up at this point.
constexpr int64_t TITLE_SCAN_LIMIT = int64_t{4} << 20;
// What one screen's titles may unpack in all (at least one member's limit,
// so every call gets further); the rows past it get theirs at the next
// redraw. Deflate unpacks this in 15 to 40 ms, so the list and each page of
// it show within 50 ms however large the members; LZMA and bzip2 take two
// to six times as long, which their rarity in art packs allows.
constexpr int64_t TITLES_BUDGET = int64_t{8} << 20;
static_assert(TITLES_BUDGET >= TITLE_SCAN_LIMIT);

// An archive's list shows once this many members are read (more than the
// rows of any screen but an enormous text screen's); the rest are read
// while it waits for keys. The titles of the first rows are read on the
// same pass: a second one would read a zip's whole directory again.
constexpr std::size_t FIRST_MEMBERS = 1000;
constexpr std::size_t FIRST_TITLES = 64;

// The character in a UTF-8 sequence at `at`, and its length; 0 for bytes
// that are not one (a stray continuation, an overlong form, a surrogate).
std::size_t utf8_char(const std::string& s, std::size_t at, char32_t& c) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > s.size()) return 0;
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(at + k) & 0x3F);
    }
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < SMALLEST[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// A name as the list's cells show it. A name beyond ASCII that reads as
// UTF-8 came so from the archive (a zip's flagged name, a 7z's, a tar's of
// today) and shows its characters: each as its code page 437 byte, "?"
// where the code page has none. Any other name is the bytes of the
// archive, which are code page 437 already (a stored name in another code
// page that happens to read as UTF-8 is taken as UTF-8: rare in art packs).
std::string shown_name(const std::string& name) {
    bool beyond_ascii = false;
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        const std::size_t length = utf8_char(name, at, c);
        if (length == 0) return name;
        beyond_ascii = beyond_ascii || length > 1;
        at += length;
    }
    if (!beyond_ascii) return name;
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        at += utf8_char(name, at, c);
        char byte = c < 0x80 ? static_cast<char>(c) : '?';
        for (int b = 1; c >= 0x80 && b < 0x100; ++b) {
            if ((b < 0x20 || b >= 0x7F) && cp437_to_unicode(static_cast<uint8_t>(b)) == c) {
                byte = static_cast<char>(b);
                break;
            }
        }
        shown += byte;
    }
    return shown;
}

// Matches the last part of the path in any letter case, with either slash as separator:
// "docs\file_id.diz" counts. The length test keeps out longer names that merely begin this way,
// since strncasecmp looks at 11 characters only.
bool is_file_id(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    const std::string base = name.substr(cut == std::string::npos ? 0 : cut + 1);
    return base.size() == 11 && ::strncasecmp(base.c_str(), "FILE_ID.DIZ", 11) == 0;
}

std::size_t folders(const std::string& name) {
    return static_cast<std::size_t>(std::count_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }));
}

// A name longer than its column shows its end, after a "<": the folders a
// pack's files share come first, and the last part tells them apart.
std::string fitted_name(const std::string& name, std::size_t width) {
    if (name.size() <= width || width == 0) return name;
    std::string shown(1, '<');
    shown.append(name, name.size() - (width - 1), std::string::npos);
    return shown;
}

// `column` is 1-based, as on the screen. Longer text is cut at `width`; shorter text leaves the
// remaining cells as they were, so the row must be blanked beforehand.
void put_text(ScreenCell* cells, int column, int width, const std::string& text, uint8_t attr) {
    const int n = std::min<int>(width, static_cast<int>(text.size()));
    for (int k = 0; k < n; ++k) cells[column - 1 + k] = make_cell(static_cast<uint8_t>(text[static_cast<std::size_t>(k)]), attr);
}

}  // namespace

PackList::PackList(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        PackEntry entry;
        entry.name = name;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is listed as a file. A name
        // that fails still gets its entry, which keeps the entries in step with `names`.
        if (::stat(name.c_str(), &st) != 0) {
            entry.state = PackEntry::State::missing;
        } else if (!S_ISREG(st.st_mode)) {
            entry.state = PackEntry::State::not_regular;
        } else {
            entry.size = st.st_size;
        }
        entries_.push_back(std::move(entry));
    }
}

// The first FILE_ID.DIZ in the fewest folders tells what the pack is, so
// it leads; the others keep the archive's order.
PackList::PackList(const std::string& archive_name, int fd, const ArchiveListing& listing,
                   std::unique_ptr<ArchiveScan> rest)
    : archive_name_(archive_name), archive_fd_(fd), rest_(std::move(rest)), damaged_(listing.damaged) {
    entries_.reserve(listing.members.size());
    add_members(listing.members, false, listing.tails);
}

ArchiveListing list_pack(int fd, std::unique_ptr<ArchiveScan>& rest) {
    return list_archive_start(fd, FIRST_MEMBERS, rest, [](ArchiveScan& scan) {
        scan.read_tails(FIRST_TITLES, SAUCE_RECORD_BYTES, TITLE_SCAN_LIMIT, TITLES_BUDGET);
    });
}

void PackList::add_members(const std::vector<ArchiveMember>& members, bool keep_choice,
                           const std::vector<MemberTail>& tails) {
    auto tail = tails.begin();  // in the members' order
    for (const ArchiveMember& m : members) {
        PackEntry entry;
        entry.name = shown_name(m.name);
        entry.size = m.size;
        entry.state = PackEntry::State::member;
        entry.member = m;
        if (tail != tails.end() && tail->header == m.header) {
            entry.title = sauce_title(tail->bytes);
            entry.has_record = has_sauce(tail->bytes);
            entry.title_read = true;
            ++tail;
        }
        entries_.push_back(std::move(entry));
        if (is_file_id(m.name) && (!has_lead_ || folders(m.name) < folders(entries_.front().member.name)))
            lead_with(entries_.size() - 1, keep_choice);
    }
}

void PackList::lead_with(std::size_t k, bool keep_choice) {
    // While the list is made the choice is the first row, whichever it is.
    const int32_t chosen_header = keep_choice ? entries_[chosen_].member.header : -1;
    PackEntry lead = std::move(entries_[k]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
    if (has_lead_) {
        // The old lead goes back to its place among the others, which keep
        // the archive's order.
        PackEntry old = std::move(entries_.front());
        entries_.erase(entries_.begin());
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), old.member.header,
                                         [](const PackEntry& e, int32_t header) { return e.member.header < header; });
        entries_.insert(at, std::move(old));
    }
    entries_.insert(entries_.begin(), std::move(lead));
    has_lead_ = true;
    for (std::size_t j = 0; j < entries_.size() && chosen_header >= 0; ++j) {
        if (entries_[j].member.header == chosen_header) {
            chosen_ = j;
            break;
        }
    }
}

bool PackList::load_more() {
    // About a millisecond of a zip's headers: a key waits no longer.
    constexpr std::size_t BATCH_HEADERS = 2048;
    if (rest_ == nullptr) return false;
    std::vector<ArchiveMember> members;
    const bool more = rest_->read(members, BATCH_HEADERS);
    add_members(members, true, {});
    if (!more) {
        damaged_ = damaged_ || rest_->damaged();
        rest_.reset();
    }
    return more;
}

// The list owns the archive's descriptor from construction on; a negative one means there is none
// to close.
PackList::~PackList() {
    if (archive_fd_ >= 0) ::close(archive_fd_);
}

// Scrolls no further than needed. With 10 rows, top 0 and choice 12, the top becomes 3 and the
// choice sits on the last row. A height below 1 counts as 1.
void PackList::keep_visible(int rows) {
    const std::size_t window = static_cast<std::size_t>(std::max(1, rows));
    if (chosen_ < top_) top_ = chosen_;
    if (chosen_ >= top_ + window) top_ = chosen_ - window + 1;
}

// Limits `k` to the last entry, or to 0 in an empty list, so callers may pass a place beyond the
// end.
void PackList::choose(std::size_t k, int rows) {
    chosen_ = std::min(k, entries_.empty() ? 0 : entries_.size() - 1);
    keep_visible(rows);
}

// The test for 0 matters because the index is unsigned and would wrap to a huge value, which
// choose() would take as the last entry.
void PackList::line_up(int rows) { choose(chosen_ == 0 ? 0 : chosen_ - 1, rows); }

void PackList::line_down(int rows) { choose(chosen_ + 1, rows); }

// A page moves the choice and the window together, as far as they go.
void PackList::page_up(int rows) {
    const std::size_t window = static_cast<std::size_t>(std::max(1, rows));
    top_ = top_ > window ? top_ - window : 0;
    choose(chosen_ > window ? chosen_ - window : 0, rows);
}

// The window stops where the last entry is on its bottom row. With 25 entries, 10 rows, top 10 and
// choice 14, the top goes to 15 and the choice to 24.
void PackList::page_down(int rows) {
    const std::size_t window = static_cast<std::size_t>(std::max(1, rows));
    const std::size_t last_top = entries_.size() > window ? entries_.size() - window : 0;
    top_ = std::min(last_top, top_ + window);
    choose(chosen_ + window, rows);
}

void PackList::home(int rows) {
    top_ = 0;
    choose(0, rows);
}

void PackList::end(int rows) {
    const std::size_t window = static_cast<std::size_t>(std::max(1, rows));
    top_ = entries_.size() > window ? entries_.size() - window : 0;
    // One past the last entry, which choose() brings back to the last.
    choose(entries_.size(), rows);
}

// Searches the names after the chosen entry without wrapping round, and leaves the choice alone:
// the caller gets the index, or -1.
int64_t PackList::find(const SearchText& text) const {
    for (std::size_t k = chosen_ + 1; k < entries_.size(); ++k) {
        const std::string& name = entries_[k].name;
        if (line_shows(name.c_str(), name.size(), text, false)) return static_cast<int64_t>(k);
    }
    return -1;
}

void PackList::read_titles(std::size_t first, std::size_t count) {
    const std::size_t last = std::min(entries_.size(), first + count);
    std::vector<const ArchiveMember*> members;
    std::vector<PackEntry*> waiting;
    for (std::size_t k = first; k < last; ++k) {
        PackEntry& entry = entries_[k];
        if (entry.title_read) continue;
        entry.title_read = true;
        if (entry.state == PackEntry::State::member) {
            members.push_back(&entry.member);
            waiting.push_back(&entry);
        } else if (entry.state == PackEntry::State::file && entry.size > 0) {
            const int fd = ::open(entry.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (fd < 0) continue;
            char tail[SAUCE_RECORD_BYTES];
            const int64_t at = std::max<int64_t>(0, entry.size - SAUCE_RECORD_BYTES);
            const ssize_t got = ::pread(fd, tail, sizeof tail, at);
            ::close(fd);
            if (got > 0) entry.title = sauce_title(std::string(tail, static_cast<std::size_t>(got)));
        }
    }
    const std::vector<std::size_t> left =
        read_member_tails(archive_fd_, members, SAUCE_RECORD_BYTES, TITLE_SCAN_LIMIT,
                          [&waiting](std::size_t k, const std::string& tail) {
                              waiting[k]->title = sauce_title(tail);
                              waiting[k]->has_record = has_sauce(tail);
                          },
                          TITLES_BUDGET);
    for (std::size_t k : left) waiting[k]->title_read = false;
}

void PackList::row_cells(std::size_t k, uint8_t attr, ScreenCell* cells, int width) const {
    width = std::max(width, SCREEN_COLS);
    for (int c = 0; c < width; ++c) cells[c] = make_cell(' ', attr);
    const PackEntry& entry = entries_[k];
    const int name_chars = width - NAME_END_FROM_RIGHT - NAME_COLUMN + 1;
    put_text(cells, NAME_COLUMN, name_chars, fitted_name(entry.name, static_cast<std::size_t>(name_chars)), attr);
    put_text(cells, width - SIZE_COLUMN_FROM_RIGHT, SIZE_CHARS, size_field(entry), attr);
    put_text(cells, width - TITLE_COLUMN_FROM_RIGHT, TITLE_CHARS, entry.title, attr);
}

// A list whose headers stopped at damage says so for as long as it shows.
std::string PackList::entry_field() const {
    return "Entry " + std::to_string(chosen_ + 1) + " of " + std::to_string(entries_.size()) +
           (damaged() ? ", damaged" : "");
}

std::string PackList::position() const { return std::to_string(chosen_ + 1) + "/" + std::to_string(entries_.size()); }

// Right-aligns to the ten characters of the size column; in the K form the letter takes the tenth.
// A size the archive does not state gives blanks, and K is rounded down.
std::string size_field(const PackEntry& entry) {
    char text[24];
    switch (entry.state) {
    case PackEntry::State::missing: std::snprintf(text, sizeof text, "%10s", "missing"); break;
    case PackEntry::State::not_regular: std::snprintf(text, sizeof text, "%10s", "not a file"); break;
    default:
        if (entry.size < 0) return std::string(SIZE_CHARS, ' ');
        if (entry.size > LARGEST_IN_BYTES) {
            std::snprintf(text, sizeof text, "%9lldK", static_cast<long long>(entry.size / 1024));
        } else {
            std::snprintf(text, sizeof text, "%10lld", static_cast<long long>(entry.size));
        }
    }
    return text;
}

bool shows_before_whole(const PackEntry& entry) {
    return entry.state == PackEntry::State::member &&
           ((entry.title_read && !entry.has_record) || entry.size > TITLE_SCAN_LIMIT);
}

bool has_sauce(const std::string& tail) {
    return read_sauce(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()).present;
}

// Joins what the record holds: "Title by Author", "by Author" without a title, or the title alone
// without an author.
std::string sauce_title(const std::string& tail) {
    const Sauce sauce = read_sauce(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    if (!sauce.present || sauce.author.empty()) return sauce.title;
    return sauce.title.empty() ? "by " + sauce.author : sauce.title + " by " + sauce.author;
}
