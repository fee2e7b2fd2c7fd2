// The way through a pack: the list the run started on, an archive named in
// it opened as a list of its own (kept while it or one of its members is
// shown), and the opening of entries into the pager's stream. The views and
// the modes stay the pager's: it is told what to show through PackHost.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class LineStream;
class MemberFeed;
class PackList;
struct Session;

// What the navigation asks of the pager.
class PackHost {
public:
    // The list view over `list`, at its chosen entry.
    virtual void show_list(PackList& list) = 0;
    // The file's view ends as it ends at ESC.
    virtual void close_file() = 0;
    // The newly opened stream shown as a file named `name`.
    virtual void begin_file(const std::string& name) = 0;

protected:
    ~PackHost() = default;
};

class PackNavigation {
public:
    PackNavigation(Session& session, LineStream& stream, PackHost& host);
    ~PackNavigation();
    PackNavigation(const PackNavigation&) = delete;
    PackNavigation& operator=(const PackNavigation&) = delete;

    // The list as the run starts on it, shown.
    void start(PackList& list);
    // The run has a list: `q` leaves it from anywhere.
    bool has_list() const { return names_ != nullptr; }
    // The list shown, or whose entry's file is; only with has_list().
    PackList& list();
    // ESC: back to the list from a file or from an archive's list opened
    // from it; false when there is nothing to go back to.
    bool go_back();
    // Opens entry k of the list shown or whose file is shown; what cannot
    // be opened is said on the list, with that entry chosen.
    void open_entry(std::size_t k);
    // `>` and `<` step from the chosen entry, from a file or from the list.
    void step(bool forward);

    // Why the member shown stopped short of its end, once; empty when it
    // did not (or it was said already).
    std::string take_notice();

private:
    // The member shown, if it was still being unpacked, is no more.
    void end_feed();
    // Unpacks some more of the member shown; false once it is all there.
    bool unpack_step();
    // The list whose headers are still being read, if any.
    PackList* loading_list();
    // The console's wait reads them a batch at a time while there are some.
    void arm();
    bool work();
    // A refusal to open an entry: the list, with the reason flashed.
    void refuse(const char* text);

    Session& session_;
    LineStream& stream_;
    PackHost& host_;
    PackList* names_ = nullptr;          // the list the run started on
    std::unique_ptr<PackList> archive_;  // an archive opened from a list of names
    bool armed_ = false;                 // the console's wait reads headers for it
    std::unique_ptr<MemberFeed> feed_;   // the member shown, while it is unpacked
    std::string notice_;
};
