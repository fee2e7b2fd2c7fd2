// Archives the tests make at run time, with python3's zipfile and tarfile
// (the zip tool for an encrypted member, libarchive's own writer for a 7z),
// so every name, kind of entry and damage is the test's own choice and no
// archive is kept in the tree.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

struct FixtureEntry {
    enum class Kind { file, folder, symlink, hardlink };
    std::string name;   // any bytes; a zip stores them as UTF-8 (ASCII stays ASCII)
    std::string bytes;  // a file's content, or a link's target
    Kind kind = Kind::file;
};

// "zip" (deflated), "zip-stored", "tar", "tar.gz" or "tar.xz", written to `path`;
// or "7z" (files only, names of UTF-8), written by libarchive itself.
void make_archive(const std::string& path, const std::string& kind, const std::vector<FixtureEntry>& entries);
// A zip of `count` small deflated members named m000000.txt ... holding their names.
void make_many_member_zip(const std::string& path, int count);
// A zip whose one member `name` is `zeros` zero bytes, deflated.
void make_zero_bomb_zip(const std::string& path, const std::string& name, int64_t zeros);
// A zip whose one member `name` is encrypted with a password.
void make_encrypted_zip(const std::string& path, const std::string& name, const std::string& bytes);

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& bytes);
// The file's bytes, read from its start through the descriptor.
std::string read_descriptor(int fd);

// A row of the list from its fields, each where the list puts it: the name
// from column 2, the size ending at column 42, the title from column 44;
// trailing blanks cut.
std::string list_row(const std::string& name, const std::string& size, const std::string& title = "");

// A private folder under /tmp for a test's archives, removed whole.
class Scratch {
public:
    Scratch() {
        char name[] = "/tmp/huepager-pack-XXXXXX";
        if (::mkdtemp(name) == nullptr) std::abort();
        path_ = name;
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
