// An art pack's archive, read through libarchive: whether a file is one
// (by its content alone), the regular files it holds, and one member at a
// time streamed into a temporary file without a name. Member names are only
// ever shown: nothing is written anywhere but that unnamed file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ArchiveMember {
    std::string name;   // with its folders, the bytes the header holds
    int64_t size = -1;  // as the header states it; -1 when it does not
    int32_t header = 0; // its place among all the archive's headers, from 0
};

struct ArchiveListing {
    // At least one header was read: the file is viewed as its members.
    bool is_archive = false;
    // The headers stopped short of the archive's end.
    bool damaged = false;
    std::vector<ArchiveMember> members;  // regular files only, in order
};

// Reads the headers of the file open on `fd` (from its start; the offset is
// left anywhere). Zip, 7z, rar, lha, tar and its compressions, cab and iso.
ArchiveListing list_archive(int fd);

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

// The last `length` bytes of each member of `wanted` (those of a member
// shorter than that: all of it) handed to `take` with its index in `wanted`,
// in one pass over the archive. A member stated or found to be longer than
// `limit` is passed over, as is one that cannot be read. Once `budget` bytes
// have been unpacked the rest wait: their indexes in `wanted` are returned.
std::vector<std::size_t> read_member_tails(int fd, const std::vector<const ArchiveMember*>& wanted, std::size_t length,
                                           int64_t limit, const std::function<void(std::size_t, const std::string&)>& take,
                                           int64_t budget = INT64_MAX);
