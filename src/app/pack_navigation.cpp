// An entry is opened as a file of the command line is: a member through the
// archive's own reader into a file of its own, a name by open_file; an
// archive among the names becomes the list shown, and the file goes.
#include "app/pack_navigation.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "app/open_file.h"
#include "app/session.h"
#include "pack/pack_list.h"
#include "view/line_stream.h"

namespace {

constexpr const char CANNOT_READ_MEMBER[] = "Cannot read this member.";


}  // namespace

PackNavigation::PackNavigation(Session& session, LineStream& stream, PackHost& host)
    : session_(session), stream_(stream), host_(host) {}

PackNavigation::~PackNavigation() {
    if (armed_) session_.console.set_key_wait_hook({});
}

void PackNavigation::start(PackList& list) {
    names_ = &list;
    list.choose(list.chosen(), session_.settings.text_rows);  // the window fitted to the screen
    host_.show_list(list);
    arm();
}

PackList* PackNavigation::loading_list() {
    if (archive_ != nullptr && archive_->loading()) return archive_.get();
    if (names_ != nullptr && names_->loading()) return names_;
    return nullptr;
}

// The wait polls the archive's descriptor: a file is always ready, so the
// wait does a step each time round and sleeps only once all is read.
void PackNavigation::arm() {
    PackList* loading = loading_list();
    if (loading == nullptr && !armed_) return;  // the wait may serve other input
    armed_ = loading != nullptr;
    session_.console.set_key_wait_hook(armed_ ? KeyWaitHook{loading->archive_fd(), [this] { return work(); }}
                                              : KeyWaitHook{});
}

bool PackNavigation::work() {
    if (PackList* loading = loading_list()) loading->load_more();
    if (loading_list() != nullptr) return true;
    arm();
    return false;
}


PackList& PackNavigation::list() { return archive_ != nullptr ? *archive_ : *names_; }

bool PackNavigation::go_back() {
    if (!has_list()) return false;
    if (stream_.is_open()) {
        host_.close_file();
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
    host_.show_list(list());
    session_.flash(text);
}

void PackNavigation::open_entry(std::size_t k) {
    PackList& shown_list = list();
    shown_list.choose(k, session_.settings.text_rows);
    const PackEntry& entry = shown_list.entry(k);
    bool cut = false;
    if (entry.state == PackEntry::State::member) {
        const MemberFile member = read_member(shown_list.archive_fd(), entry.member);
        switch (member.status) {
        case MemberStatus::unreadable: refuse(CANNOT_READ_MEMBER); return;
        case MemberStatus::no_space: refuse(member.error.c_str()); return;
        case MemberStatus::whole: case MemberStatus::cut: break;
        }
        cut = member.status == MemberStatus::cut;
        if (!stream_.adopt(member.fd)) {
            refuse(NO_MEMORY_TEXT);
            return;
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
