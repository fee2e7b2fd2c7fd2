// Loaded with RTLD_LOCAL, so none of its symbols can stand in for the
// program's own; a library without one of the functions counts as missing.
#include "pack/libarchive.h"

#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <type_traits>

namespace {

// libarchive's zip reader turns each member's time into a time_t with
// mktime, and with TZ unset glibc looks at /etc/localtime again at every
// call: two stats a member, 200,000 for a pack of 100,000. Set to the file
// an unset TZ means, it is read once, and every time converts as before.
// The program shows no times and starts no other program, so nothing else
// meets the change.
void read_the_time_zone_once() {
    if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

LibArchive* load_libarchive() {
    read_the_time_zone_once();
    void* handle = ::dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static LibArchive lib;
    bool complete = true;
    auto load = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        complete = complete && function != nullptr;
    };
        load(lib.entry_filetype, "archive_entry_filetype");
        load(lib.entry_hardlink, "archive_entry_hardlink");
        load(lib.entry_pathname, "archive_entry_pathname");
        load(lib.entry_pathname_utf8, "archive_entry_pathname_utf8");
        load(lib.entry_size, "archive_entry_size");
        load(lib.entry_size_is_set, "archive_entry_size_is_set");
        load(lib.read_data_block, "archive_read_data_block");
        load(lib.read_free, "archive_read_free");
        load(lib.read_new, "archive_read_new");
        load(lib.read_next_header, "archive_read_next_header");
        load(lib.read_open1, "archive_read_open1");
        load(lib.read_set_callback_data, "archive_read_set_callback_data");
        load(lib.read_set_read_callback, "archive_read_set_read_callback");
        load(lib.read_set_seek_callback, "archive_read_set_seek_callback");
        load(lib.read_set_skip_callback, "archive_read_set_skip_callback");
        load(lib.read_support_filter_bzip2, "archive_read_support_filter_bzip2");
        load(lib.read_support_filter_compress, "archive_read_support_filter_compress");
        load(lib.read_support_filter_gzip, "archive_read_support_filter_gzip");
        load(lib.read_support_filter_lz4, "archive_read_support_filter_lz4");
        load(lib.read_support_filter_lzip, "archive_read_support_filter_lzip");
        load(lib.read_support_filter_lzma, "archive_read_support_filter_lzma");
        load(lib.read_support_filter_xz, "archive_read_support_filter_xz");
        load(lib.read_support_filter_zstd, "archive_read_support_filter_zstd");
        load(lib.read_support_format_7zip, "archive_read_support_format_7zip");
        load(lib.read_support_format_cab, "archive_read_support_format_cab");
        load(lib.read_support_format_iso9660, "archive_read_support_format_iso9660");
        load(lib.read_support_format_lha, "archive_read_support_format_lha");
        load(lib.read_support_format_rar, "archive_read_support_format_rar");
        load(lib.read_support_format_rar5, "archive_read_support_format_rar5");
        load(lib.read_support_format_tar, "archive_read_support_format_tar");
        load(lib.read_support_format_zip, "archive_read_support_format_zip");
    return complete ? &lib : nullptr;
}

}  // namespace

const LibArchive* libarchive() {
    // Initialised by the first call, even when several threads make it at once. A failure is kept
    // as well, so the library is not looked for again in this run.
    static const LibArchive* const lib = load_libarchive();
    return lib;
}
