// Packs as a user meets them: the list of a 1,000-member and of a
// 100,000-member zip from opening the file to its first screen drawn
// (titles of the rows shown included), the list and a page down of a zip of
// 60 members of 63 MiB, and the first screen of a 1 MB and of a 200 MB
// member beside the same file opened by name, in one run. All on the memory
// console, so only the viewer's work is timed.
//
// HUEPAGER_BENCH_DIR (default /tmp) holds the archives, made by python3's
// zipfile and kept while they exist.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/list_view.h"
#include "app/session.h"
#include "pack/archive.h"
#include "pack/pack_list.h"
#include "view/line_stream.h"
#include "view/page_index.h"
#include "view/page_renderer.h"

namespace {

// 1,000 pieces of a few KiB, each with a SAUCE record; and one of 1 MB of
// coloured lines, also written out as a plain file.
constexpr const char MAKER[] = R"PY(
import sys, zipfile
folder = sys.argv[1]
def sauce(k):
    return b'\x1aSAUCE00' + ('Piece %d' % k).encode().ljust(35) + b'Artist'.ljust(20) + b'Group'.ljust(20) \
        + b'19950201' + bytes(4) + b'\x01\x01' + bytes([80, 0, 25, 0, 0, 0, 0, 0]) + bytes(24)
def piece(k):
    return b''.join(b'\x1b[1;%dm%04d \xdb\xdb\xb0\xb1\xb2 line of art\r\n' % (31 + (k + n) % 7, n) for n in range(80)) + sauce(k)
with zipfile.ZipFile(folder + '/huepager-bench-1000.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for k in range(1000):
        z.writestr('pack/piece%04d.ans' % k, piece(k))
with zipfile.ZipFile(folder + '/huepager-bench-60x63mib.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for k in range(60):
        record = sauce(k)
        z.writestr('video%02d.bin' % k, bytes((63 << 20) - len(record)) + record)
big = b''.join(b'\x1b[0;%dm%06d coloured text of a long log, \x1b[1mbright\x1b[0m and plain\n' % (31 + n % 7, n)
               for n in range(16000))[:1 << 20]
open(folder + '/huepager-bench-1mb.ans', 'wb').write(big)
with zipfile.ZipFile(folder + '/huepager-bench-1mb.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('notes.txt', b'a note\n')
    z.writestr('big.ans', big)
with zipfile.ZipFile(folder + '/huepager-bench-100000.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for k in range(100000):
        z.writestr('m%06d.txt' % k, b'm%06d.txt\n' % k)
huge = b''.join(b'\x1b[0;%dm%08d coloured text of a long log, \x1b[1mbright\x1b[0m and plain\n' % (31 + n % 7, n)
                for n in range(2900000))[:200 << 20]
open(folder + '/huepager-bench-200mb.ans', 'wb').write(huge)
with zipfile.ZipFile(folder + '/huepager-bench-200mb.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('notes.txt', b'a note\n')
    z.writestr('big.ans', huge)
)PY";

const std::string& folder() {
    static const std::string dir = [] {
        const char* d = std::getenv("HUEPAGER_BENCH_DIR");
        std::string path = d != nullptr && *d != '\0' ? d : "/tmp";
        struct stat st;
        if (::stat((path + "/huepager-bench-1mb.zip").c_str(), &st) != 0 ||
            ::stat((path + "/huepager-bench-60x63mib.zip").c_str(), &st) != 0 ||
            ::stat((path + "/huepager-bench-200mb.zip").c_str(), &st) != 0) {
            const std::string script = path + "/huepager-bench-pack.py";
            FILE* out = std::fopen(script.c_str(), "w");
            if (out == nullptr || std::fputs(MAKER, out) < 0 || std::fclose(out) != 0) std::abort();
            if (std::system(("python3 " + script + " " + path).c_str()) != 0) std::abort();
            std::remove(script.c_str());
        }
        return path;
    }();
    return dir;
}

int open_read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

// As start-up opens an archive: the first members and their titles read,
// the rest left for the wait.
void list_to_first_screen(benchmark::State& state, const std::string& zip) {
    Session session;
    session.console.reset(25);
    std::size_t members = 0;
    for (auto _ : state) {
        const int fd = open_read(zip);
        std::unique_ptr<ArchiveScan> rest;
        const ArchiveListing listing = list_pack(fd, rest);
        PackList list(zip, fd, listing, std::move(rest));
        ListView view(session);
        view.show_list(list);
        view.show_fields();
        view.redraw();
        members = list.size();
        benchmark::DoNotOptimize(session.console.cells());
    }
    state.counters["members_shown_from"] = static_cast<double>(members);
}

void list_of_1000_members(benchmark::State& state) { list_to_first_screen(state, folder() + "/huepager-bench-1000.zip"); }

void list_of_100000_members(benchmark::State& state) {
    list_to_first_screen(state, folder() + "/huepager-bench-100000.zip");
}

// The same list with every header read before the first screen, as the
// viewer did before.
void list_of_100000_members_all_headers_first(benchmark::State& state) {
    const std::string zip = folder() + "/huepager-bench-100000.zip";
    Session session;
    session.console.reset(25);
    for (auto _ : state) {
        const int fd = open_read(zip);
        PackList list(zip, fd, list_archive(fd));
        ListView view(session);
        view.show_list(list);
        view.show_fields();
        view.redraw();
        benchmark::DoNotOptimize(session.console.cells());
    }
}

// The zip of 60 members of 63 MiB, each ending in a SAUCE record: opening
// it to its first screen, and a page down from there to the next screen.
const std::string& large_members_zip() {
    static const std::string zip = folder() + "/huepager-bench-60x63mib.zip";
    return zip;
}

void list_of_large_members(benchmark::State& state) {
    Session session;
    session.console.reset(25);
    for (auto _ : state) {
        const int fd = open_read(large_members_zip());
        PackList list(large_members_zip(), fd, list_archive(fd));
        ListView view(session);
        view.show_list(list);
        view.show_fields();
        view.redraw();
        benchmark::DoNotOptimize(session.console.cells());
    }
}

void page_down_of_large_members(benchmark::State& state) {
    Session session;
    session.console.reset(25);
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = open_read(large_members_zip());
        PackList list(large_members_zip(), fd, list_archive(fd));
        ListView view(session);
        view.show_list(list);
        view.show_fields();
        view.redraw();
        state.ResumeTiming();
        view.run(Command::next_page);
        benchmark::DoNotOptimize(session.console.cells());
    }
}

// The first screen of a file in the line view: its size taken and its
// first page drawn, as the pager does for any file it opens.
void first_screen(Session& session, LineStream& stream, PageIndex& index) {
    stream.seek_end();
    session.status.set_size(stream.tell());
    index.entry[0] = 0;
    render_page(session.page_target(), stream, index, 0, 0, 0);
}

// Enter to the first screen as the list opens a member: its first
// screenful unpacked into the unnamed file (the rest left for the wait),
// the line view's first screen drawn. `whole`: unpacked whole first, as
// the viewer did before.
void member_first_screen(benchmark::State& state, const std::string& zip, bool whole) {
    const int fd = open_read(zip);
    const ArchiveListing listing = list_archive(fd);
    Session session;
    session.console.reset(25);
    PageIndex* index = allocate_page_index();
    for (auto _ : state) {
        LineStream stream;
        MemberFeed feed(fd, listing.members[1]);
        while (feed.line_feeds() < 24 && feed.size() < 24 * 1022 && feed.step(1)) {
        }
        if (whole)
            while (feed.step(INT64_MAX)) {
            }
        if (!stream.adopt(feed.reader())) std::abort();
        first_screen(session, stream, *index);
    }
    release_page_index(index);
    ::close(fd);
}

void file_by_name(benchmark::State& state, const std::string& path) {
    Session session;
    session.console.reset(25);
    PageIndex* index = allocate_page_index();
    for (auto _ : state) {
        LineStream stream;
        if (!stream.adopt(open_read(path))) std::abort();
        first_screen(session, stream, *index);
    }
    release_page_index(index);
}

void member_of_1mb(benchmark::State& state) { member_first_screen(state, folder() + "/huepager-bench-1mb.zip", false); }
void member_of_1mb_whole_first(benchmark::State& state) {
    member_first_screen(state, folder() + "/huepager-bench-1mb.zip", true);
}
void file_of_1mb_by_name(benchmark::State& state) { file_by_name(state, folder() + "/huepager-bench-1mb.ans"); }
void member_of_200mb(benchmark::State& state) { member_first_screen(state, folder() + "/huepager-bench-200mb.zip", false); }
void member_of_200mb_whole_first(benchmark::State& state) {
    member_first_screen(state, folder() + "/huepager-bench-200mb.zip", true);
}
void file_of_200mb_by_name(benchmark::State& state) { file_by_name(state, folder() + "/huepager-bench-200mb.ans"); }

}  // namespace

BENCHMARK(list_of_1000_members)->Unit(benchmark::kMillisecond);
BENCHMARK(list_of_100000_members)->Unit(benchmark::kMillisecond);
BENCHMARK(list_of_100000_members_all_headers_first)->Unit(benchmark::kMillisecond);
BENCHMARK(list_of_large_members)->Unit(benchmark::kMillisecond);
BENCHMARK(page_down_of_large_members)->Unit(benchmark::kMillisecond);
BENCHMARK(member_of_1mb)->Unit(benchmark::kMillisecond);
BENCHMARK(member_of_1mb_whole_first)->Unit(benchmark::kMillisecond);
BENCHMARK(file_of_1mb_by_name)->Unit(benchmark::kMillisecond);
BENCHMARK(member_of_200mb)->Unit(benchmark::kMillisecond);
BENCHMARK(member_of_200mb_whole_first)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(file_of_200mb_by_name)->Unit(benchmark::kMillisecond);
