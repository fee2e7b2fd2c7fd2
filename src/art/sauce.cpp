// Only character art (data type 1) of the ASCII, ANSi and ANSiMation kinds
// says anything about the canvas; any other record still ends the art.
#include "art/sauce.h"

#include <cstring>

namespace {

constexpr std::size_t DATA_TYPE = 94;
constexpr std::size_t FILE_TYPE = 95;
constexpr std::size_t WIDTH = 96;  // 16 bits, low byte first
constexpr std::size_t FLAGS = 105;
constexpr uint8_t CHARACTER = 1;
constexpr uint8_t ICE_COLOURS = 1;  // bit 0 of the flags

}  // namespace

Sauce read_sauce(const uint8_t* tail, std::size_t length) {
    Sauce sauce;
    if (length < SAUCE_RECORD_BYTES) return sauce;
    const uint8_t* record = tail + length - SAUCE_RECORD_BYTES;
    if (std::memcmp(record, "SAUCE00", 7) != 0) return sauce;
    sauce.present = true;
    if (record[DATA_TYPE] != CHARACTER || record[FILE_TYPE] > 2) return sauce;
    const int width = record[WIDTH] | record[WIDTH + 1] << 8;
    if (width >= 1 && width <= 1023) sauce.width = width;
    sauce.ice = (record[FLAGS] & ICE_COLOURS) != 0;
    return sauce;
}
