// The archives are written by a short python3 program fed a manifest of
// hex-encoded names and content files, so names of any bytes survive the
// trip through the command line.
#include "support/archive_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each manifest line holds a kind letter, a hex name and the path of a content file, split by
// tabs. The surrogateescape handler carries name bytes that are not UTF-8 through Python's strings
// and, for tar, back out unchanged. In a zip, a trailing slash marks a folder, and the Unix mode
// in the upper half of external_attr marks a symlink. In a tar, links and folders have no data, so
// the content goes into linkname. The fixed times keep entry dates the same in every run.
constexpr const char MAKER[] = R"PY(
import io, sys, tarfile, zipfile
out, kind, manifest = sys.argv[1], sys.argv[2], sys.argv[3]
entries = []
for line in open(manifest, 'rb').read().decode().splitlines():
    k, hexname, part = line.split('\t')
    name = bytes.fromhex(hexname).decode('utf-8', 'surrogateescape')
    entries.append((k, name, open(part, 'rb').read()))
if kind.startswith('zip'):
    method = zipfile.ZIP_STORED if kind == 'zip-stored' else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(out, 'w', method) as z:
        for k, name, data in entries:
            info = zipfile.ZipInfo(name + ('/' if k == 'd' else ''), (1995, 2, 1, 0, 0, 0))
            info.compress_type = method
            if k == 'l':
                info.external_attr = 0o120777 << 16
            z.writestr(info, data)
else:
    mode = {'tar': 'w', 'tar.gz': 'w:gz', 'tar.xz': 'w:xz'}[kind]
    with tarfile.open(out, mode, format=tarfile.GNU_FORMAT, encoding='utf-8', errors='surrogateescape') as t:
        for k, name, data in entries:
            info = tarfile.TarInfo(name)
            info.mtime = 791596800
            if k == 'f':
                info.size = len(data)
                t.addfile(info, io.BytesIO(data))
                continue
            info.type = {'d': tarfile.DIRTYPE, 'l': tarfile.SYMTYPE, 'h': tarfile.LNKTYPE}[k]
            info.linkname = data.decode('utf-8', 'surrogateescape')
            t.addfile(info)
)PY";

// A ZipInfo carries its own compression method, which writestr uses in place of the archive's, so
// it is set on each member.
constexpr const char MANY[] = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for k in range(int(sys.argv[2])):
        name = 'm%06d.txt' % k
        info = zipfile.ZipInfo(name, (1995, 2, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, name + '\n')
)PY";

// Writes in chunks of 1 MiB, so memory use does not grow with the member. For 1572864 zeros it
// writes 1048576, then 524288, and the count goes below zero and ends the loop. The size is not
// known to zipfile when the member is opened, so zip64 has to be asked for up front from 2 GiB on.
constexpr const char BOMB[] = R"PY(
import sys, zipfile
zeros = int(sys.argv[3])
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    info = zipfile.ZipInfo(sys.argv[2], (1995, 2, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, 'w', force_zip64=zeros >= 1 << 31) as member:
        chunk = bytes(1 << 20)
        while zeros > 0:
            member.write(chunk[:min(zeros, len(chunk))])
            zeros -= len(chunk)
)PY";

// A 7z through libarchive's own writer: python3 has none, and the library is
// the program's dependency already. Names go in as characters (UTF-16 in
// the archive), so they must be UTF-8.
constexpr const char SEVEN[] = R"PY(
import ctypes, sys
out, manifest = sys.argv[1], sys.argv[2]
la = ctypes.CDLL('libarchive.so.13')
la.archive_write_new.restype = ctypes.c_void_p
la.archive_entry_new.restype = ctypes.c_void_p
la.archive_write_data.restype = ctypes.c_ssize_t
a = ctypes.c_void_p(la.archive_write_new())
assert la.archive_write_set_format_7zip(a) == 0
assert la.archive_write_open_filename(a, out.encode()) == 0
for line in open(manifest, 'rb').read().decode().splitlines():
    k, hexname, part = line.split('	')
    assert k == 'f', 'files only'
    data = open(part, 'rb').read()
    e = ctypes.c_void_p(la.archive_entry_new())
    la.archive_entry_copy_pathname_w(e, ctypes.c_wchar_p(bytes.fromhex(hexname).decode('utf-8')))
    la.archive_entry_set_size(e, ctypes.c_int64(len(data)))
    la.archive_entry_set_filetype(e, ctypes.c_uint(0o100000))
    la.archive_entry_set_perm(e, ctypes.c_uint(0o644))
    assert la.archive_write_header(a, e) == 0
    assert len(data) == 0 or la.archive_write_data(a, data, ctypes.c_size_t(len(data))) == len(data)
    la.archive_entry_free(e)
assert la.archive_write_close(a) == 0
la.archive_write_free(a)
)PY";

// Two digits per byte, high half first: a tab becomes "09", so a tab or newline in a name cannot
// split a manifest line. The unsigned loop variable keeps bytes from 0x80 up from giving a
// negative index.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Inside single quotes the shell leaves everything alone but the quote itself, which is written by
// closing, escaping and reopening: it's becomes 'it'\''s'. An empty word becomes '' and still
// counts as an argument.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A failed ASSERT returns from this function only, so callers carry on with their next step.
void run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

// With -c, the first of args is the program's sys.argv[1].
void run_python(const char* program, const std::vector<std::string>& args) {
    std::string command = "python3 -c " + quoted(program);
    for (const std::string& a : args) command.append(" ").append(quoted(a));
    run_shell(command);
}

}  // namespace

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The stream is flushed and closed on return, so a program started next can read the bytes.
void write_whole_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// pread leaves the descriptor's own offset where it was. Reading stops at the end or at an error,
// and what came before is returned.
std::string read_descriptor(int fd) {
    std::string out;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}

void make_archive(const std::string& path, const std::string& kind, const std::vector<FixtureEntry>& entries) {
    const std::string manifest = path + ".manifest";
    std::string lines;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const FixtureEntry& e = entries[k];
        // Content files are named by index, as entry names may repeat or contain slashes.
        const std::string part = path + ".part" + std::to_string(k);
        write_whole_file(part, e.bytes);
        const char* letter = e.kind == FixtureEntry::Kind::file     ? "f"
                             : e.kind == FixtureEntry::Kind::folder ? "d"
                             : e.kind == FixtureEntry::Kind::symlink ? "l" : "h";
        // With path /tmp/x.zip, a first entry that is a file named "a b" gives f, 612062 and
        // /tmp/x.zip.part0. The part path is not encoded, so path must hold no tab or newline.
        lines += std::string(letter) + "\t" + hex(e.name) + "\t" + part + "\n";
    }
    write_whole_file(manifest, lines);
    if (kind == "7z") {
        run_python(SEVEN, {path, manifest});
    } else {
        run_python(MAKER, {path, kind, manifest});
    }
    // Reached even when the Python program failed, so the helper files are removed either way.
    std::remove(manifest.c_str());
    for (std::size_t k = 0; k < entries.size(); ++k) std::remove((path + ".part" + std::to_string(k)).c_str());
}

void make_many_member_zip(const std::string& path, int count) { run_python(MANY, {path, std::to_string(count)}); }

void make_zero_bomb_zip(const std::string& path, const std::string& name, int64_t zeros) {
    run_python(BOMB, {path, name, std::to_string(zeros)});
}

void make_encrypted_zip(const std::string& path, const std::string& name, const std::string& bytes) {
    char folder[] = "/tmp/huepager-crypt-XXXXXX";
    // mkdtemp fills in the X's in place, which is why folder is a writable array.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    write_whole_file(std::string(folder) + "/" + name, bytes);
    // zip records the name as given on its command line, so it runs inside the folder to store the
    // bare name. After the cd a relative path would point into that folder, so path must be
    // absolute.
    run_shell("cd " + quoted(folder) + " && zip -q -P secret " + quoted(path) + " " + quoted(name));
    run_shell("rm -rf " + quoted(folder));
}

// Offsets here are one less than the screen columns. Later fields overwrite earlier ones, so a
// long name is cut into by the size and title.
std::string list_row(const std::string& name, const std::string& size, const std::string& title) {
    std::string r(80, ' ');
    r.replace(1, name.size(), name);
    // Right-aligned: "1234" fills offsets 38 to 41 and so ends at column 42.
    r.replace(42 - size.size(), size.size(), size);
    r.replace(43, title.size(), title);
    // If the row is all blanks, npos + 1 wraps to 0 and the whole row is erased.
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
}
