// An entry is opened as a file of the command line is: a member through the
// archive's own reader into a file of its own, a name by open_file; an
// archive among the names becomes the list shown, and the file goes.
#include "app/pack_navigation.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <unistd.h>

#include "app/open_file.h"
#include "app/session.h"
#include "art/file_kind.h"
#include "pack/pack_list.h"
#include "view/line_stream.h"

namespace {

constexpr const char CANNOT_READ_MEMBER[] = "Cannot read this member.";
// Said once a member shown before it was whole is found damaged further on.
constexpr const char DAMAGED_MEMBER[] = "Damaged member: shown up to the damage.";
// A line piece of the line view: a longer line takes several rows.
constexpr int64_t LINE_PIECE_BYTES = 1022;


}  // namespace

PackNavigation::PackNavigation(Session& session, LineStream& stream, PackHost& host)
    : session_(session), stream_(stream), host_(host) {}

PackNavigation::~PackNavigation() {
    end_feed();
    if (armed_) session_.console.set_key_wait_hook({});
}

void PackNavigation::start(PackList& list) {
    names_ = &list;
    list.choose(list.chosen(), session_.settings.text_rows);  // the window fitted to the screen
    host_.show_list(list);
    arm();
}

void PackNavigation::end_feed() {
    feed_.reset();
    session_.unpack_more = nullptr;
}

bool PackNavigation::unpack_step() {
    // About a millisecond of inflating: a key waits no longer.
    constexpr int64_t STEP_BYTES = 256 * 1024;
    if (feed_ == nullptr || !feed_->receiving()) return false;
    if (feed_->step(STEP_BYTES)) return true;
    // What is kept stays viewed; the reason the rest is not is said once.
    switch (feed_->status()) {
    case MemberStatus::whole: break;
    case MemberStatus::cut: notice_ = "File too big..!"; break;
    case MemberStatus::unreadable: notice_ = DAMAGED_MEMBER; break;
    case MemberStatus::no_space: notice_ = feed_->error(); break;
    }
    return false;
}

std::string PackNavigation::take_notice() { return std::exchange(notice_, {}); }

PackList* PackNavigation::loading_list() {
    if (archive_ != nullptr && archive_->loading()) return archive_.get();
    if (names_ != nullptr && names_->loading()) return names_;
    return nullptr;
}

// The wait polls the archive's descriptor: a file is always ready, so the
// wait does a step each time round and sleeps only once all is read.
void PackNavigation::arm() {
    const bool unpacking = feed_ != nullptr && feed_->receiving();
    PackList* loading = unpacking ? &list() : loading_list();
    if (loading == nullptr && !armed_) return;  // the wait may serve other input
    armed_ = loading != nullptr;
    session_.console.set_key_wait_hook(armed_ ? KeyWaitHook{loading->archive_fd(), [this] { return work(); }}
                                              : KeyWaitHook{});
}

// The member shown first, then the list's headers.
bool PackNavigation::work() {
    if (!unpack_step())
        if (PackList* loading = loading_list()) loading->load_more();
    if ((feed_ != nullptr && feed_->receiving()) || loading_list() != nullptr) return true;
    arm();
    return false;
}


PackList& PackNavigation::list() { return archive_ != nullptr ? *archive_ : *names_; }

bool PackNavigation::go_back() {
    if (!has_list()) return false;
    if (stream_.is_open()) {
        host_.close_file();
        end_feed();
        arm();
    } else if (archive_ != nullptr) {
        archive_.reset();
        arm();
    } else {
        return false;
    }
    host_.show_list(list());
    return true;
}

void PackNavigation::refuse(const char* text) {
    if (stream_.is_open()) host_.close_file();
    arm();
    host_.show_list(list());
    session_.flash(text);
}

void PackNavigation::open_entry(std::size_t k) {
    PackList& shown_list = list();
    shown_list.choose(k, session_.settings.text_rows);
    const PackEntry& entry = shown_list.entry(k);
    bool cut = false;
    end_feed();
    if (entry.state == PackEntry::State::member) {
        auto feed = std::make_unique<MemberFeed>(shown_list.archive_fd(), entry.member);
        if (shows_before_whole(entry)) {
            // A screenful, as piped input shows: the text view's rows or
            // the line view's, whichever is more, of at most a line piece each.
            const int64_t rows = std::max<int64_t>(session_.settings.text_rows, session_.console.terminal_rows());
            while (feed->line_feeds() < rows && feed->size() < rows * LINE_PIECE_BYTES && feed->step(1)) {
            }
            // The art view shows a whole file: one chosen by its format waits for it.
            const int head = feed->reader();
            const bool art = head >= 0 && opens_as_art(read_file_kind(head, entry.name));
            if (head >= 0) ::close(head);
            if (art) while (feed->step(INT64_MAX)) {
            }
        } else {
            while (feed->step(INT64_MAX)) {
            }
        }
        switch (feed->receiving() ? MemberStatus::whole : feed->status()) {
        case MemberStatus::unreadable: refuse(CANNOT_READ_MEMBER); return;
        case MemberStatus::no_space: refuse(feed->error().c_str()); return;
        case MemberStatus::whole: case MemberStatus::cut: break;
        }
        cut = !feed->receiving() && feed->status() == MemberStatus::cut;
        if (!stream_.adopt(feed->reader())) {
            refuse(NO_MEMORY_TEXT);
            return;
        }
        if (feed->receiving()) {
            feed_ = std::move(feed);
            session_.unpack_more = [this] { return unpack_step(); };
            arm();
        }
    } else {
        const OpenResult opened = open_file(entry.name, stream_);
        if (opened == OpenResult::no_memory) {
            refuse(NO_MEMORY_TEXT);
            return;
        }
        if (opened != OpenResult::opened) {
            char refusal[40];
            std::snprintf(refusal, sizeof refusal, opened == OpenResult::not_found ? NOT_FOUND_FORMAT : NOT_REGULAR_FORMAT,
                          entry.name.c_str());
            refuse(refusal);
            return;
        }
        // An archive among the names is a list of its own.
        const int archive_fd = ::fcntl(stream_.descriptor(), F_DUPFD_CLOEXEC, 0);
        std::unique_ptr<ArchiveScan> rest;
        const ArchiveListing listing = list_pack(archive_fd, rest);
        if (!listing.is_archive && archive_fd >= 0) ::close(archive_fd);
        if (listing.is_archive) {
            host_.close_file();
            archive_ = std::make_unique<PackList>(entry.name, archive_fd, listing, std::move(rest));
            host_.show_list(*archive_);
            arm();
            return;
        }
    }
    // The terminal is drawn afresh, as for a file opened by name: what the
    // list (or the file before) leaves behind would otherwise stay in the
    // cells the writer counts as unchanged, a blank's unseen colours.
    session_.console.repaint_all();
    host_.begin_file(entry.name);
    if (cut) session_.flash("File too big..!");
}

// `>` and `<` step from the chosen entry, from a file or from the list.
void PackNavigation::step(bool forward) {
    PackList& shown_list = list();
    const std::size_t k = shown_list.chosen();
    if (forward ? k + 1 >= shown_list.size() : k == 0) {
        session_.flash(forward ? "No next file." : "No previous file.");
        return;
    }
    open_entry(forward ? k + 1 : k - 1);
}
