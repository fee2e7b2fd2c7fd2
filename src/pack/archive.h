// An art pack's archive, read through libarchive: whether a file is one
// (by its content alone), the regular files it holds, and one member at a
// time streamed into a temporary file without a name. Member names are only
// ever shown: nothing is written anywhere but that unnamed file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ArchiveMember {
    std::string name;   // with its folders, the bytes the header holds
    int64_t size = -1;  // as the header states it; -1 when it does not
    int32_t header = 0; // its place among all the archive's headers, from 0
};

// A member's last bytes, read on the scan's way (ArchiveScan::read_tails).
struct MemberTail {
    int32_t header = 0;
    std::string bytes;
};

struct ArchiveListing {
    // At least one header was read: the file is viewed as its members.
    bool is_archive = false;
    // The headers stopped short of the archive's end.
    bool damaged = false;
    std::vector<ArchiveMember> members;  // regular files only, in order
    std::vector<MemberTail> tails;       // those read on the way, when asked for
};

// Reads the headers of the file open on `fd` (from its start; the offset is
// left anywhere). Zip, 7z, rar, lha, tar and its compressions, cab and iso.
ArchiveListing list_archive(int fd);

// The headers of one archive read a batch at a time, so a list of any
// length shows its first screen at once and the rest comes while the list
// waits for keys, as piped input does.
class ArchiveScan {
public:
    explicit ArchiveScan(int fd);
    ~ArchiveScan();
    ArchiveScan(const ArchiveScan&) = delete;
    ArchiveScan& operator=(const ArchiveScan&) = delete;

    // Reads on for at most `headers` headers, adding the members met to
    // `into`; false once the headers have ended or stopped at damage.
    bool read(std::vector<ArchiveMember>& into, std::size_t headers);
    // The next `members` members met get their last `length` bytes read on
    // the way, as read_member_tails reads them (none above `limit`, at most
    // `budget` bytes unpacked in all): a second pass over a long archive
    // would cost as much as this one.
    void read_tails(std::size_t members, std::size_t length, int64_t limit, int64_t budget);
    // The tails read so far, handed over.
    std::vector<MemberTail> take_tails();
    bool ended() const;
    // The headers stopped short of the archive's end.
    bool damaged() const;

private:
    struct Pass;
    std::unique_ptr<Pass> pass_;
};

// The same as list_archive up to the first `members` members (further
// while none is met: only a member makes the file an archive). When the
// headers go on, `rest` is the scan that reads them; else it is empty.
// `prepare` sets the scan up before its first header.
ArchiveListing list_archive_start(int fd, std::size_t members, std::unique_ptr<ArchiveScan>& rest,
                                  const std::function<void(ArchiveScan&)>& prepare = {});

// What one member's reader keeps of it at most.
constexpr int64_t MEMBER_LIMIT = int64_t{256} << 20;

enum class MemberStatus {
    whole,       // every byte kept
    cut,         // the first `limit` bytes kept, the member is longer
    unreadable,  // damaged, encrypted, or a compression not known
    no_space,    // the temporary file could not be made or written
};

struct MemberFile {
    MemberStatus status = MemberStatus::unreadable;
    int fd = -1;        // the unnamed file, at offset 0, when whole or cut
    std::string error;  // why, when no_space
};

// Streams `member` of the archive on `fd` into a new unnamed temporary
// file. A member whose header no longer matches the listing is unreadable.
MemberFile read_member(int fd, const ArchiveMember& member, int64_t limit = MEMBER_LIMIT);

// One member unpacked into its unnamed file a step at a time, so its view
// can show the first screenful while the rest is unpacked, as piped input
// is kept while the view waits for keys. Its own pass over the archive,
// whose first blocks are read small: the first step unpacks little more
// than a screenful.
class MemberFeed {
public:
    // Finds `member` and makes the file; status() says why not when the
    // feed has ended at once.
    MemberFeed(int fd, const ArchiveMember& member, int64_t limit = MEMBER_LIMIT);
    ~MemberFeed();
    MemberFeed(const MemberFeed&) = delete;
    MemberFeed& operator=(const MemberFeed&) = delete;

    // Unpacks at least `bytes` more (or to the end); false once it has ended.
    bool step(int64_t bytes);
    bool receiving() const { return receiving_; }
    // Once ended: whole or cut (the file holds what was kept), unreadable
    // or no_space (error() says why). While receiving: whole.
    MemberStatus status() const { return status_; }
    const std::string& error() const { return error_; }
    int64_t size() const { return size_; }
    // Line feeds unpacked so far.
    int64_t line_feeds() const { return line_feeds_; }
    // A descriptor of its own on the file, at offset 0; -1 when there is none.
    int reader() const;

private:
    struct Pass;
    std::unique_ptr<Pass> pass_;
    int file_ = -1;
    bool receiving_ = false;
    MemberStatus status_ = MemberStatus::unreadable;
    std::string error_;
    int64_t limit_;
    int64_t size_ = 0;
    int64_t line_feeds_ = 0;
};

// The last `length` bytes of each member of `wanted` (those of a member
// shorter than that: all of it) handed to `take` with its index in `wanted`,
// in one pass over the archive. A member stated or found to be longer than
// `limit` is passed over, as is one that cannot be read. Once `budget` bytes
// have been unpacked the rest wait: their indexes in `wanted` are returned.
std::vector<std::size_t> read_member_tails(int fd, const std::vector<const ArchiveMember*>& wanted, std::size_t length,
                                           int64_t limit, const std::function<void(std::size_t, const std::string&)>& take,
                                           int64_t budget = INT64_MAX);
