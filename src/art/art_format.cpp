// First rule that applies: signature, SAUCE data type 5 or 6, extension,
// SAUCE character type, ANSI.
#include "art/art_format.h"

#include <cstring>

namespace {

// The length is compared first, so a file shorter than the signature never has memcmp read past
// its head.
bool starts_with(const uint8_t* head, std::size_t length, const char* signature, std::size_t bytes) {
    return length >= bytes && std::memcmp(head, signature, bytes) == 0;
}

// Only the name's letters are folded, and only A to Z, so the extension must be passed in lower
// case.
bool extension_is(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    const std::string_view end = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != extension[i]) return false;
    }
    return true;
}

}  // namespace

int binary_screen_width(const Sauce& sauce) {
    const bool typed = sauce.present && sauce.data_type == SAUCE_BINARY_TEXT && sauce.file_type > 0;
    // File type 40 gives 80 columns; file type 0 falls back to 160.
    return typed ? 2 * sauce.file_type : 160;
}

ArtFormat detect_format(const uint8_t* head, std::size_t length, const Sauce& sauce, std::string_view name) {
    if (starts_with(head, length, "XBIN\x1A", 5)) return ArtFormat::xbin;
    if (starts_with(head, length, "\x18TUNDRA24", 9)) return ArtFormat::tundra;
    // The literal is in two parts because a hex escape takes every hex digit after it: in one
    // piece, the "1" would join the \x04.
    if (starts_with(head, length, "\x04" "1.4", 4)) return ArtFormat::ice_draw;
    if (sauce.present && sauce.data_type == SAUCE_BINARY_TEXT) return ArtFormat::binary;
    if (sauce.present && sauce.data_type == SAUCE_XBIN) return ArtFormat::xbin;
    static constexpr struct {
        std::string_view extension;
        ArtFormat format;
    } EXTENSIONS[] = {
        {".bin", ArtFormat::binary},  {".xb", ArtFormat::xbin},      {".adf", ArtFormat::artworx},
        {".idf", ArtFormat::ice_draw}, {".tnd", ArtFormat::tundra}, {".pcb", ArtFormat::pcboard},
    };
    for (const auto& e : EXTENSIONS)
        if (extension_is(name, e.extension)) return e.format;
    // Reached only when no extension matched: a name ending in ".pcb" stays PCBoard even if the
    // record has file type 8.
    if (sauce.present && sauce.data_type == SAUCE_CHARACTER) {
        if (sauce.file_type == 4) return ArtFormat::pcboard;
        if (sauce.file_type == 8) return ArtFormat::tundra;
    }
    return ArtFormat::ansi;
}
