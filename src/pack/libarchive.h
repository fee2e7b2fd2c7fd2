// libarchive, opened the first time an archive is looked for rather than
// at start-up: linked in, it and the libraries it brings (XML, Unicode
// tables, compressors) would more than double the memory of every view,
// archive or not. Its functions are taken from it by name, once.
#pragma once

#include <archive.h>
#include <archive_entry.h>

struct LibArchive {
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
    decltype(&::archive_read_data_block) read_data_block;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_open1) read_open1;
    decltype(&::archive_read_set_callback_data) read_set_callback_data;
    decltype(&::archive_read_set_read_callback) read_set_read_callback;
    decltype(&::archive_read_set_seek_callback) read_set_seek_callback;
    decltype(&::archive_read_set_skip_callback) read_set_skip_callback;
    decltype(&::archive_read_support_filter_bzip2) read_support_filter_bzip2;
    decltype(&::archive_read_support_filter_compress) read_support_filter_compress;
    decltype(&::archive_read_support_filter_gzip) read_support_filter_gzip;
    decltype(&::archive_read_support_filter_lz4) read_support_filter_lz4;
    decltype(&::archive_read_support_filter_lzip) read_support_filter_lzip;
    decltype(&::archive_read_support_filter_lzma) read_support_filter_lzma;
    decltype(&::archive_read_support_filter_xz) read_support_filter_xz;
    decltype(&::archive_read_support_filter_zstd) read_support_filter_zstd;
    decltype(&::archive_read_support_format_7zip) read_support_format_7zip;
    decltype(&::archive_read_support_format_cab) read_support_format_cab;
    decltype(&::archive_read_support_format_iso9660) read_support_format_iso9660;
    decltype(&::archive_read_support_format_lha) read_support_format_lha;
    decltype(&::archive_read_support_format_rar) read_support_format_rar;
    decltype(&::archive_read_support_format_rar5) read_support_format_rar5;
    decltype(&::archive_read_support_format_tar) read_support_format_tar;
    decltype(&::archive_read_support_format_zip) read_support_format_zip;
};

// The library's functions, or nullptr when it is not installed (then no
// file is an archive, and every file is viewed as a file).
const LibArchive* libarchive();
