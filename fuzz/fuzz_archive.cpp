// The archive path over arbitrary bytes, as a named pack goes through it:
// the listing, the list made of it (as start-up makes it too: the first
// members and their titles, the rest a batch at a time), every row's SAUCE
// title, every member unpacked (to a small limit, so a bomb costs little)
// whole and a step at a time, and after it all not one descriptor more open
// than before. libarchive is not instrumented.
//
// Input: the file's bytes, whole.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pack/archive.h"
#include "pack/pack_list.h"

#include "fuzz_support.h"

namespace {

constexpr int64_t MEMBER_BYTES = 64 * 1024;
constexpr std::size_t ROWS = 24;

int open_descriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    FUZZ_CHECK(dir != nullptr);
    int count = 0;
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    return count;
}

bool write_all(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const int before = open_descriptors();
    {
        const int fd = ::memfd_create("fuzz_archive", MFD_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        FUZZ_CHECK(write_all(fd, data, size));
        const ArchiveListing listing = list_archive(fd);
        FUZZ_CHECK(listing.is_archive == !listing.members.empty());
        for (const ArchiveMember& m : listing.members) {
            const MemberFile got = read_member(fd, m, MEMBER_BYTES);
            FUZZ_CHECK((got.fd >= 0) == (got.status == MemberStatus::whole || got.status == MemberStatus::cut));
            if (got.fd >= 0) {
                FUZZ_CHECK(::lseek(got.fd, 0, SEEK_END) <= MEMBER_BYTES);
                ::close(got.fd);
            }
        }
        for (const ArchiveMember& m : listing.members) {
            MemberFeed feed(fd, m, MEMBER_BYTES);
            while (feed.step(4096)) FUZZ_CHECK(feed.size() <= MEMBER_BYTES);
            FUZZ_CHECK(feed.size() <= MEMBER_BYTES);
        }
        {
            const int again = ::dup(fd);
            FUZZ_CHECK(again >= 0);
            std::unique_ptr<ArchiveScan> rest;
            const ArchiveListing first = list_pack(again, rest);
            FUZZ_CHECK(first.is_archive == listing.is_archive);
            if (first.is_archive) {
                PackList started("fuzz", again, first, std::move(rest));  // keeps and closes again
                while (started.load_more()) {
                }
                // Reading a title on the first pass may take a damaged
                // archive's reader another way than passing the data over.
                FUZZ_CHECK(started.size() >= first.members.size());
            } else {
                ::close(again);
            }
        }
        if (listing.is_archive) {
            PackList list("fuzz", fd, listing);  // keeps and closes fd
            FUZZ_CHECK(list.size() == listing.members.size());
            ScreenCell cells[SCREEN_COLS];
            for (std::size_t first = 0; first < list.size(); first += ROWS) {
                list.read_titles(first, ROWS);
                for (std::size_t k = first; k < list.size() && k < first + ROWS; ++k) list.row_cells(k, 0x07, cells);
            }
        } else {
            ::close(fd);
        }
    }
    FUZZ_CHECK(open_descriptors() == before);
    return 0;
}
