// libarchive reads archives as a stream of headers, each followed by its
// data, so a member is reached by passing over the headers before it; for a
// zip that costs one seek each, for a compressed tar the decompression of
// everything before it. Only the formats an art pack comes in are enabled:
// libarchive's catch-alls would take an empty file, a text file of a certain
// shape, or a uuencoded one as an archive, and some of its filters run
// outside programs.
#include "pack/archive.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

#include "view/unnamed_file.h"

namespace {

constexpr std::size_t BLOCK_BYTES = 64 * 1024;

// One pass over the archive on a descriptor, from its start.
class Reader {
public:
    explicit Reader(int fd) : archive_(archive_read_new()) {
        if (archive_ == nullptr) return;
        for (auto filter : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
                            archive_read_support_filter_xz, archive_read_support_filter_lzma,
                            archive_read_support_filter_lzip, archive_read_support_filter_zstd,
                            archive_read_support_filter_lz4, archive_read_support_filter_compress})
            filter(archive_);
        for (auto format : {archive_read_support_format_zip, archive_read_support_format_7zip,
                            archive_read_support_format_rar, archive_read_support_format_rar5,
                            archive_read_support_format_lha, archive_read_support_format_tar,
                            archive_read_support_format_cab, archive_read_support_format_iso9660})
            format(archive_);
        open_ = ::lseek(fd, 0, SEEK_SET) == 0 && archive_read_open_fd(archive_, fd, BLOCK_BYTES) == ARCHIVE_OK;
    }
    ~Reader() {
        if (archive_ != nullptr) archive_read_free(archive_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next header, or nullptr at the end or where the headers stop
    // being readable (then `damaged()`).
    archive_entry* next() {
        if (!open_ || stopped_) return nullptr;
        archive_entry* entry = nullptr;
        const int got = archive_read_next_header(archive_, &entry);
        if (got == ARCHIVE_OK || got == ARCHIVE_WARN) return entry;
        stopped_ = true;
        damaged_ = got != ARCHIVE_EOF;
        return nullptr;
    }
    // The header in place `header`, the ones before it passed over.
    archive_entry* seek(int32_t header) {
        archive_entry* entry = nullptr;
        for (int32_t k = 0; k <= header; ++k)
            if ((entry = next()) == nullptr) return nullptr;
        return entry;
    }
    bool damaged() const { return damaged_; }
    archive* get() { return archive_; }

private:
    archive* archive_;
    bool open_ = false;
    bool stopped_ = false;
    bool damaged_ = false;
};

// Hard links are regular files to libarchive too, but hold no data of
// their own.
bool is_member(archive_entry* entry) {
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
}

// The header's bytes as the archive stores them; libarchive gives a name it
// cannot put in the program's locale in UTF-8 only.
std::string name_of(archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) name = archive_entry_pathname_utf8(entry);
    return name != nullptr ? name : "";
}

bool write_all(int fd, const char* bytes, std::size_t length, int64_t offset) {
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, bytes, length, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        bytes += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

}  // namespace

ArchiveListing list_archive(int fd) {
    ArchiveListing listing;
    Reader reader(fd);
    int32_t header = 0;
    for (archive_entry* entry; (entry = reader.next()) != nullptr; ++header) {
        if (!is_member(entry)) continue;
        const int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        listing.members.push_back({name_of(entry), size, header});
    }
    listing.is_archive = !listing.members.empty();
    listing.damaged = reader.damaged();
    return listing;
}

MemberFile read_member(int fd, const ArchiveMember& member, int64_t limit) {
    MemberFile out;
    Reader reader(fd);
    archive_entry* entry = reader.seek(member.header);
    if (entry == nullptr || !is_member(entry) || name_of(entry) != member.name) return out;
    const std::string directory = temporary_directory();
    const int file = open_unnamed_file(directory);
    if (file < 0) {
        out.status = MemberStatus::no_space;
        out.error = directory + ": " + std::strerror(errno);
        return out;
    }
    out.status = MemberStatus::whole;
    for (;;) {
        const void* block = nullptr;
        std::size_t length = 0;
        la_int64_t offset = 0;
        const int got = archive_read_data_block(reader.get(), &block, &length, &offset);
        if (got == ARCHIVE_EOF) break;
        // A warning here is a checksum that does not match: damaged data.
        if (got != ARCHIVE_OK || offset < 0) {
            out.status = MemberStatus::unreadable;
            break;
        }
        if (offset >= limit) {
            out.status = MemberStatus::cut;
            break;
        }
        const std::size_t take = std::min(length, static_cast<std::size_t>(limit - offset));
        if (!write_all(file, static_cast<const char*>(block), take, offset)) {
            out.status = MemberStatus::no_space;
            out.error = directory + ": " + std::strerror(errno);
            break;
        }
        if (take < length) {
            out.status = MemberStatus::cut;
            break;
        }
    }
    if (out.status == MemberStatus::unreadable || out.status == MemberStatus::no_space) {
        ::close(file);
        return out;
    }
    ::lseek(file, 0, SEEK_SET);
    out.fd = file;
    return out;
}

void read_member_tails(int fd, const std::vector<const ArchiveMember*>& wanted, std::size_t length, int64_t limit,
                       const std::function<void(std::size_t, const std::string&)>& take) {
    if (wanted.empty()) return;
    std::vector<std::size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&wanted](std::size_t a, std::size_t b) { return wanted[a]->header < wanted[b]->header; });
    Reader reader(fd);
    std::string tail;
    for (std::size_t next = 0; next < order.size();) {
        const ArchiveMember& member = *wanted[order[next]];
        archive_entry* entry = reader.seek(member.header - (next == 0 ? 0 : wanted[order[next - 1]]->header + 1));
        if (entry == nullptr) return;
        const std::size_t index = order[next];
        while (next < order.size() && wanted[order[next]]->header == member.header) ++next;
        if (!is_member(entry) || name_of(entry) != member.name || member.size > limit) continue;
        tail.clear();
        int64_t read = 0;
        int got;
        for (;;) {
            const void* block = nullptr;
            std::size_t got_length = 0;
            la_int64_t offset = 0;
            got = archive_read_data_block(reader.get(), &block, &got_length, &offset);
            if (got != ARCHIVE_OK) break;
            read += static_cast<int64_t>(got_length);
            if (read > limit) break;
            const char* bytes = static_cast<const char*>(block);
            if (got_length >= length) {
                tail.assign(bytes + got_length - length, length);
            } else {
                tail.append(bytes, got_length);
                if (tail.size() > length) tail.erase(0, tail.size() - length);
            }
        }
        if (got == ARCHIVE_EOF) take(index, tail);
    }
}
