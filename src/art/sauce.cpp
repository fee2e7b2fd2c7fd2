// Only character art (data type 1) of the ASCII, ANSi and ANSiMation kinds
// gives the ANSI canvas its width and colour mode; the other fields are kept
// as written for the formats that read them. Any record ends the art.
#include "art/sauce.h"

#include <cstring>

namespace {

constexpr std::size_t TITLE = 7, AUTHOR = 42, GROUP = 62, DATE = 82, FILE_SIZE = 90;
constexpr std::size_t HEIGHT = 98;  // 16 bits, low byte first
constexpr std::size_t COMMENT_COUNT = 104;
constexpr std::size_t DATA_TYPE = 94;
constexpr std::size_t FILE_TYPE = 95;
constexpr std::size_t WIDTH = 96;  // 16 bits, low byte first
constexpr std::size_t FLAGS = 105;
constexpr std::size_t FONT = 106;
constexpr std::size_t FONT_BYTES = 22;
constexpr uint8_t ICE_COLOURS = 1;  // bit 0 of the flags

// A text field without its trailing blanks and NULs.
std::string text_field(const uint8_t* field, std::size_t bytes) {
    while (bytes > 0 && (field[bytes - 1] == ' ' || field[bytes - 1] == '\0')) --bytes;
    return std::string(reinterpret_cast<const char*>(field), bytes);
}

std::string shown_date(const uint8_t* field) {
    std::string date = text_field(field, 8);
    if (date.size() != 8) return date;
    for (const char c : date)
        if (c < '0' || c > '9') return date;
    return date.substr(0, 4) + '-' + date.substr(4, 2) + '-' + date.substr(6, 2);
}

}  // namespace

Sauce read_sauce(const uint8_t* tail, std::size_t length) {
    Sauce sauce;
    if (length < SAUCE_RECORD_BYTES) return sauce;
    const uint8_t* record = tail + length - SAUCE_RECORD_BYTES;
    if (std::memcmp(record, "SAUCE00", 7) != 0) return sauce;
    sauce.present = true;
    sauce.data_type = record[DATA_TYPE];
    sauce.file_type = record[FILE_TYPE];
    sauce.width_field = static_cast<uint16_t>(record[WIDTH] | record[WIDTH + 1] << 8);
    sauce.flags = record[FLAGS];
    std::memcpy(sauce.font, record + FONT, FONT_BYTES);
    sauce.title = text_field(record + TITLE, 35);
    sauce.author = text_field(record + AUTHOR, 20);
    sauce.group = text_field(record + GROUP, 20);
    sauce.date = shown_date(record + DATE);
    sauce.font_name = text_field(record + FONT, FONT_BYTES);
    sauce.file_size = static_cast<uint32_t>(record[FILE_SIZE] | record[FILE_SIZE + 1] << 8 |
                                            record[FILE_SIZE + 2] << 16 |
                                            static_cast<uint32_t>(record[FILE_SIZE + 3]) << 24);
    sauce.height_field = static_cast<uint16_t>(record[HEIGHT] | record[HEIGHT + 1] << 8);
    // A count whose block is not there (no "COMNT" where it would begin)
    // is no comment at all.
    const int count = record[COMMENT_COUNT];
    const std::size_t block = 5 + 64 * static_cast<std::size_t>(count);
    if (count > 0 && length - SAUCE_RECORD_BYTES >= block &&
        std::memcmp(record - block, "COMNT", 5) == 0) {
        sauce.comments = count;
        for (int line = 0; line < count; ++line)
            sauce.comment_lines.push_back(text_field(record - block + 5 + 64 * line, 64));
    }
    if (sauce.data_type != SAUCE_CHARACTER || sauce.file_type > 2) return sauce;
    if (sauce.width_field >= 1 && sauce.width_field <= 1023) sauce.width = sauce.width_field;
    sauce.ice = (sauce.flags & ICE_COLOURS) != 0;
    return sauce;
}
