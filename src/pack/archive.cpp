// libarchive reads archives as a stream of headers, each followed by its
// data, so a member is reached by passing over the headers before it; for a
// zip that costs one seek each, for a compressed tar the decompression of
// everything before it. Each pass reads the file with pread at an offset of
// its own, so a pass that lasts (the list's headers, read a batch at a
// time) and the short ones between its batches never move each other. Only the formats an art pack comes in are enabled:
// libarchive's catch-alls would take an empty file, a text file of a certain
// shape, or a uuencoded one as an archive, and some of its filters run
// outside programs.
#include "pack/archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "pack/libarchive.h"
#include "input/unnamed_file.h"

namespace {

// Only reached once libarchive() has been found there.
const LibArchive& api() { return *libarchive(); }

constexpr std::size_t BLOCK_BYTES = 64 * 1024;

// libarchive puts a name it converts (a zip's name flagged UTF-8, a 7z's
// UTF-16) into the character set of the locale, and gives none where that
// set cannot hold it: in the C locale, every name beyond ASCII. The program
// sets no locale of its own (setlocale would change what the C library does
// everywhere, and its screens are code page 437 bytes anyway), so a pass
// over an archive runs in a UTF-8 LC_CTYPE for its thread only, whatever
// the user's locale is. Names that are stored as plain bytes stay bytes.
// It is set around each call into libarchive, not for a whole pass: passes
// that last are ended in any order, and the thread's locale is the
// program's own between them.
class Utf8Names {
public:
    Utf8Names() : previous_(utf8() != locale_t{} ? ::uselocale(utf8()) : locale_t{}) {}
    ~Utf8Names() {
        if (previous_ != locale_t{}) ::uselocale(previous_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    static locale_t utf8() {
        static const locale_t made = [] {
            for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
                if (const locale_t got = ::newlocale(LC_CTYPE_MASK, name, locale_t{}); got != locale_t{}) return got;
            return locale_t{};
        }();
        return made;
    }

    locale_t previous_;
};

// The file as one pass reads it: blocks read with pread from where this
// pass stands. `block_bytes` may change between reads.
struct Source {
    int fd = -1;
    int64_t offset = 0;
    int64_t size = 0;
    std::size_t block_bytes = BLOCK_BYTES;
    std::vector<char> block;

    static la_ssize_t read(archive*, void* data, const void** buffer) {
        Source& s = *static_cast<Source*>(data);
        s.block.resize(std::max(s.block.size(), s.block_bytes));
        for (;;) {
            const ssize_t got = ::pread(s.fd, s.block.data(), s.block_bytes, s.offset);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            s.offset += got;
            *buffer = s.block.data();
            return got;
        }
    }
    static la_int64_t skip(archive*, void* data, la_int64_t request) {
        Source& s = *static_cast<Source*>(data);
        const int64_t skipped = std::clamp<int64_t>(request, 0, std::max<int64_t>(0, s.size - s.offset));
        s.offset += skipped;
        return skipped;
    }
    static la_int64_t seek(archive*, void* data, la_int64_t offset, int whence) {
        Source& s = *static_cast<Source*>(data);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.offset : s.size;
        if (offset < -base) return ARCHIVE_FATAL;
        s.offset = base + offset;
        return s.offset;
    }
};

// One pass over the archive on a descriptor, from its start.
class Reader {
public:
    explicit Reader(int fd) {
        const Utf8Names names;
        archive_ = api().read_new();
        if (archive_ == nullptr) return;
        for (auto filter : {api().read_support_filter_gzip, api().read_support_filter_bzip2,
                            api().read_support_filter_xz, api().read_support_filter_lzma,
                            api().read_support_filter_lzip, api().read_support_filter_zstd,
                            api().read_support_filter_lz4, api().read_support_filter_compress})
            filter(archive_);
        for (auto format : {api().read_support_format_zip, api().read_support_format_7zip,
                            api().read_support_format_rar, api().read_support_format_rar5,
                            api().read_support_format_lha, api().read_support_format_tar,
                            api().read_support_format_cab, api().read_support_format_iso9660})
            format(archive_);
        struct stat st;
        if (::fstat(fd, &st) != 0) return;
        source_.fd = fd;
        source_.size = st.st_size;
        api().read_set_callback_data(archive_, &source_);
        api().read_set_read_callback(archive_, Source::read);
        api().read_set_skip_callback(archive_, Source::skip);
        api().read_set_seek_callback(archive_, Source::seek);
        open_ = api().read_open1(archive_) == ARCHIVE_OK;
    }
    ~Reader() {
        const Utf8Names names;
        if (archive_ != nullptr) api().read_free(archive_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next header, or nullptr at the end or where the headers stop
    // being readable (then `damaged()`).
    archive_entry* next() {
        if (!open_ || stopped_) return nullptr;
        const Utf8Names names;
        archive_entry* entry = nullptr;
        const int got = api().read_next_header(archive_, &entry);
        if (got == ARCHIVE_OK || got == ARCHIVE_WARN) return entry;
        stopped_ = true;
        damaged_ = got != ARCHIVE_EOF;
        return nullptr;
    }
    // The next block of the current header's data. After a fatal answer
    // libarchive's state is not to be trusted (a damaged cab then crashes
    // it on the next header), so this reader asks it nothing more.
    int data_block(const void** block, std::size_t* length, la_int64_t* offset) {
        if (stopped_) return ARCHIVE_FATAL;
        const Utf8Names names;
        const int got = api().read_data_block(archive_, block, length, offset);
        if (got == ARCHIVE_FATAL) {
            stopped_ = true;
            damaged_ = true;
        }
        return got;
    }
    // A fatal answer ended this pass: only a new reader goes on.
    bool stopped() const { return stopped_; }
    // The header in place `header`, the ones before it passed over.
    archive_entry* seek(int32_t header) {
        archive_entry* entry = nullptr;
        for (int32_t k = 0; k <= header; ++k)
            if ((entry = next()) == nullptr) return nullptr;
        return entry;
    }
    bool damaged() const { return damaged_; }
    // The size of the blocks read from now on.
    void set_block_bytes(std::size_t bytes) { source_.block_bytes = bytes; }

private:
    Source source_;
    archive* archive_ = nullptr;
    bool open_ = false;
    bool stopped_ = false;
    bool damaged_ = false;
};

// Hard links are regular files to libarchive too, but hold no data of
// their own.
bool is_member(archive_entry* entry) {
    return api().entry_filetype(entry) == AE_IFREG && api().entry_hardlink(entry) == nullptr;
}

// The header's name: the bytes the archive stores, or a name libarchive has
// converted, in UTF-8 (the pass's locale). Empty when it gives none.
std::string name_of(archive_entry* entry) {
    const Utf8Names names;
    const char* name = api().entry_pathname(entry);
    if (name == nullptr) name = api().entry_pathname_utf8(entry);
    return name != nullptr ? name : "";
}

// A header whose name libarchive could not convert comes without one; it
// cannot be told from another such header, so it is no member (as an
// extracting tool passes it over).
bool has_name(archive_entry* entry) {
    const Utf8Names names;
    return api().entry_pathname(entry) != nullptr || api().entry_pathname_utf8(entry) != nullptr;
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

bool starts_with(const unsigned char* bytes, std::size_t have, std::size_t at, const char* magic, std::size_t length) {
    return have >= at + length && std::memcmp(bytes + at, magic, length) == 0;
}

// A tar header holds its own checksum: the sum of its 512 bytes with the
// checksum field counted as blanks, in octal at offset 148.
bool tar_header(const unsigned char* b, std::size_t have) {
    if (have < 512) return false;
    unsigned long sum = 0;
    for (std::size_t k = 0; k < 512; ++k) sum += k >= 148 && k < 156 ? ' ' : b[k];
    unsigned long stored = 0;
    std::size_t k = 148;
    while (k < 156 && b[k] == ' ') ++k;
    if (k == 156 || b[k] < '0' || b[k] > '7') return false;
    while (k < 156 && b[k] >= '0' && b[k] <= '7') stored = stored * 8 + (b[k++] - '0');
    return stored == sum;
}

// Whether the file begins as one of the enabled formats or filters does:
// libarchive, and the memory it brings, is asked only about those. A file
// that begins as a program may carry an archive behind it.
bool may_be_archive(int fd) {
    unsigned char b[512];
    const ssize_t got = ::pread(fd, b, sizeof b, 0);
    if (got <= 0) return false;
    const std::size_t n = static_cast<std::size_t>(got);
    static const char* const AT_START[] = {
        "PK", "7z\xBC\xAF\x27\x1C", "Rar!\x1A\x07", "MSCF", "MZ",  // zip, 7z, rar, cab, a program
        "\x1F\x8B", "BZh", ("\xFD" "7zXZ"), "\x5D", "LZIP", "\x28\xB5\x2F\xFD",
        "\x04\x22\x4D\x18", "\x1F\x9D",  // gzip, bzip2, xz, lzma, lzip, zstd, lz4, compress
    };
    for (const char* magic : AT_START)
        if (starts_with(b, n, 0, magic, std::strlen(magic))) return true;
    // lha: "-lh5-" and its kin after two bytes of header size and checksum.
    if (n >= 7 && b[2] == '-' && b[3] == 'l' && (b[4] == 'h' || b[4] == 'z') && b[6] == '-') return true;
    if (starts_with(b, n, 257, "ustar", 5) || tar_header(b, n)) return true;
    unsigned char iso[5];
    return ::pread(fd, iso, sizeof iso, 32769) == 5 && std::memcmp(iso, "CD001", 5) == 0;
}

}  // namespace

struct ArchiveScan::Pass {
    explicit Pass(int fd) : fd(fd), reader(std::make_unique<Reader>(fd)) {}
    int fd;
    std::unique_ptr<Reader> reader;
    int32_t header = 0;  // the next header's place
    bool ended = false;
    std::size_t tails_wanted = 0;
    std::size_t tail_length = 0;
    int64_t tail_limit = 0;
    int64_t tail_budget = 0;
    std::vector<MemberTail> tails;
};

std::vector<MemberTail> ArchiveScan::take_tails() { return std::exchange(pass_->tails, {}); }

void ArchiveScan::read_tails(std::size_t members, std::size_t length, int64_t limit, int64_t budget) {
    pass_->tails_wanted = members;
    pass_->tail_length = length;
    pass_->tail_limit = limit;
    pass_->tail_budget = budget;
}

namespace {

// The current member's last `length` bytes; false when its data cannot be
// read, is longer than `limit`, or would take more than `budget`.
bool read_tail(Reader& reader, std::size_t length, int64_t limit, int64_t& budget, std::string& tail) {
    tail.clear();
    int64_t read = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t got_length = 0;
        la_int64_t offset = 0;
        const int got = reader.data_block(&block, &got_length, &offset);
        if (got == ARCHIVE_EOF) return true;
        if (got != ARCHIVE_OK) return false;
        read += static_cast<int64_t>(got_length);
        budget -= static_cast<int64_t>(got_length);
        if (read > limit || budget < 0) return false;
        const char* bytes = static_cast<const char*>(block);
        if (got_length >= length) {
            tail.assign(bytes + got_length - length, length);
        } else {
            tail.append(bytes, got_length);
            if (tail.size() > length) tail.erase(0, tail.size() - length);
        }
    }
}

}  // namespace

ArchiveScan::ArchiveScan(int fd) : pass_(std::make_unique<Pass>(fd)) {}

ArchiveScan::~ArchiveScan() = default;

bool ArchiveScan::read(std::vector<ArchiveMember>& into, std::size_t headers) {
    Pass& p = *pass_;
    for (std::size_t k = 0; k < headers && !p.ended; ++k) {
        archive_entry* entry = p.reader->next();
        if (entry == nullptr) {
            p.ended = true;
            break;
        }
        const int32_t header = p.header++;
        if (!is_member(entry) || !has_name(entry)) continue;
        const int64_t size = api().entry_size_is_set(entry) ? api().entry_size(entry) : -1;
        into.push_back({name_of(entry), size, header});
        if (p.tails_wanted > 0) {
            --p.tails_wanted;
            MemberTail tail{header, {}};
            if (size <= p.tail_limit && p.tail_budget > 0 &&
                read_tail(*p.reader, p.tail_length, p.tail_limit, p.tail_budget, tail.bytes))
                p.tails.push_back(std::move(tail));
            // A member whose data ended the pass is no damage of the
            // headers: a new pass goes on after it, reading no more tails.
            if (p.reader->stopped()) {
                p.tails_wanted = 0;
                p.reader = std::make_unique<Reader>(p.fd);
                if (p.reader->seek(header) == nullptr) p.ended = true;
            }
        }
    }
    return !p.ended;
}

bool ArchiveScan::ended() const { return pass_->ended; }

bool ArchiveScan::damaged() const { return pass_->reader->damaged(); }

ArchiveListing list_archive_start(int fd, std::size_t members, std::unique_ptr<ArchiveScan>& rest,
                                  const std::function<void(ArchiveScan&)>& prepare) {
    constexpr std::size_t BATCH_HEADERS = 256;
    rest.reset();
    ArchiveListing listing;
    if (!may_be_archive(fd) || libarchive() == nullptr) return listing;
    auto scan = std::make_unique<ArchiveScan>(fd);
    if (prepare) prepare(*scan);
    while ((listing.members.size() < members || listing.members.empty()) && scan->read(listing.members, BATCH_HEADERS)) {
    }
    listing.is_archive = !listing.members.empty();
    listing.damaged = scan->damaged();
    listing.tails = scan->take_tails();
    if (!scan->ended()) rest = std::move(scan);
    return listing;
}

ArchiveListing list_archive(int fd) {
    std::unique_ptr<ArchiveScan> rest;
    ArchiveListing listing = list_archive_start(fd, SIZE_MAX, rest);
    return listing;
}

// The first blocks a feed reads are small: libarchive unpacks a block's
// worth at a call (up to 256 KiB of it), and the first screen needs far less.
constexpr std::size_t FIRST_BLOCK_BYTES = 4 * 1024;

struct MemberFeed::Pass {
    explicit Pass(int fd) : reader(fd) {}
    Reader reader;
};

MemberFeed::MemberFeed(int fd, const ArchiveMember& member, int64_t limit) : limit_(limit) {
    if (libarchive() == nullptr) return;
    pass_ = std::make_unique<Pass>(fd);
    pass_->reader.set_block_bytes(FIRST_BLOCK_BYTES);
    archive_entry* entry = pass_->reader.seek(member.header);
    if (entry == nullptr || !is_member(entry) || !has_name(entry) || name_of(entry) != member.name) return;
    const std::string directory = temporary_directory();
    file_ = open_unnamed_file(directory);
    if (file_ < 0) {
        status_ = MemberStatus::no_space;
        error_ = directory + ": " + std::strerror(errno);
        return;
    }
    status_ = MemberStatus::whole;
    receiving_ = true;
}

MemberFeed::~MemberFeed() {
    if (file_ >= 0) ::close(file_);
}

int MemberFeed::reader() const {
    if (file_ < 0) return -1;
    const int fd = ::fcntl(file_, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) ::lseek(fd, 0, SEEK_SET);
    return fd;
}

bool MemberFeed::step(int64_t bytes) {
    const int64_t until = bytes > INT64_MAX - size_ ? INT64_MAX : size_ + bytes;
    while (receiving_ && size_ < until) {
        const void* block = nullptr;
        std::size_t length = 0;
        la_int64_t offset = 0;
        const int got = pass_->reader.data_block(&block, &length, &offset);
        if (got == ARCHIVE_EOF) {
            receiving_ = false;
            break;
        }
        // A warning here is a checksum that does not match: damaged data.
        if (got != ARCHIVE_OK || offset < 0) {
            status_ = MemberStatus::unreadable;
            receiving_ = false;
            break;
        }
        if (offset >= limit_) {
            status_ = MemberStatus::cut;
            receiving_ = false;
            break;
        }
        const std::size_t take = std::min(length, static_cast<std::size_t>(limit_ - offset));
        if (!write_all(file_, static_cast<const char*>(block), take, offset)) {
            status_ = MemberStatus::no_space;
            error_ = temporary_directory() + ": " + std::strerror(errno);
            receiving_ = false;
            break;
        }
        const char* bytes_in = static_cast<const char*>(block);
        line_feeds_ += std::count(bytes_in, bytes_in + take, '\n');
        size_ = std::max<int64_t>(size_, offset + static_cast<int64_t>(take));
        if (take < length) {
            status_ = MemberStatus::cut;
            receiving_ = false;
            break;
        }
        pass_->reader.set_block_bytes(BLOCK_BYTES);
    }
    if (!receiving_) pass_.reset();  // libarchive's buffers go with the pass
    return receiving_;
}

MemberFile read_member(int fd, const ArchiveMember& member, int64_t limit) {
    MemberFile out;
    MemberFeed feed(fd, member, limit);
    while (feed.step(INT64_MAX)) {
    }
    out.status = feed.status();
    out.error = feed.error();
    if (out.status == MemberStatus::whole || out.status == MemberStatus::cut) out.fd = feed.reader();
    return out;
}

std::vector<std::size_t> read_member_tails(int fd, const std::vector<const ArchiveMember*>& wanted, std::size_t length,
                                           int64_t limit, const std::function<void(std::size_t, const std::string&)>& take,
                                           int64_t budget) {
    std::vector<std::size_t> left;
    if (wanted.empty() || libarchive() == nullptr) return left;
    std::vector<std::size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&wanted](std::size_t a, std::size_t b) { return wanted[a]->header < wanted[b]->header; });
    std::unique_ptr<Reader> reader;
    int32_t passed = 0;  // headers the reader has gone by
    std::string tail;
    for (std::size_t next = 0; next < order.size();) {
        const ArchiveMember& member = *wanted[order[next]];
        const std::size_t index = order[next];
        const std::size_t first = next;
        while (next < order.size() && wanted[order[next]]->header == member.header) ++next;
        if (budget <= 0) {
            left.insert(left.end(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
            break;
        }
        // A pass that met a fatal answer starts again from the first header.
        if (reader == nullptr || reader->stopped()) {
            reader = std::make_unique<Reader>(fd);
            passed = 0;
        }
        archive_entry* entry = reader->seek(member.header - passed);
        passed = member.header + 1;
        if (entry == nullptr) break;
        if (!is_member(entry) || !has_name(entry) || name_of(entry) != member.name || member.size > limit) continue;
        tail.clear();
        int64_t read = 0;
        int got;
        for (;;) {
            const void* block = nullptr;
            std::size_t got_length = 0;
            la_int64_t offset = 0;
            got = reader->data_block(&block, &got_length, &offset);
            if (got != ARCHIVE_OK) break;
            read += static_cast<int64_t>(got_length);
            budget -= static_cast<int64_t>(got_length);
            if (read > limit) break;
            if (budget < 0) {
                left.insert(left.end(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
                return left;
            }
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
    return left;
}
