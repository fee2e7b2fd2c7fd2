// One pass of readdir over the directory, keeping only the common
// beginning of the matches so far and the one match, so a directory of
// any size costs no memory; only a single match is looked at with stat,
// to tell whether it is a directory.
#include "app/name_completion.h"

#include <dirent.h>
#include <sys/stat.h>

std::string complete_name(const std::string& typed) {
    const std::size_t slash = typed.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    const std::string begun = slash == std::string::npos ? typed : typed.substr(slash + 1);

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return typed;
    std::string common;
    long matches = 0;
    unsigned char type = DT_UNKNOWN;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.compare(0, begun.size(), begun) != 0 || name.size() < begun.size()) continue;
        if (name[0] == '.' && (begun.empty() || begun[0] != '.')) continue;
        if (matches++ == 0) {
            common = name;
            type = entry->d_type;
            continue;
        }
        std::size_t same = begun.size();
        while (same < common.size() && same < name.size() && common[same] == name[same]) ++same;
        common.resize(same);
    }
    ::closedir(dir);
    if (matches == 0) return typed;

    std::string completed = folder + common;
    if (matches == 1) {
        bool is_dir = type == DT_DIR;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            is_dir = ::stat(completed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (is_dir) completed += '/';
    }
    return completed;
}
