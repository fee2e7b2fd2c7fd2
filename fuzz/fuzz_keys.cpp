// The key decoder on untrusted bytes from the terminal, cut into reads at
// places the input picks and with the escape wait running out between
// some of them, as a slow or hostile terminal would send them. Whatever
// arrives, every code is one the viewer knows, an extended key is always
// 0 and a scan code of the table, ESC comes only from an ESC byte, nothing
// is held once the wait has run out, and reads cut without a wait between
// them decode as the same bytes in one read.
//
// Input: byte 0 picks the entry (none, or VT100-like strings of its own);
// then pieces, each a length byte (bit 7: the wait runs out after it) and
// up to 31 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "terminal/keys.h"

#include "fuzz_support.h"

namespace {

std::string vt100_like(Cap c) {
    switch (c) {
    case Cap::kcuu1: return "\033OA";
    case Cap::kcud1: return "\033OB";
    case Cap::kf1: return "\033OP";
    case Cap::kent: return "\033Op";
    case Cap::kdch1: return "\010";
    default: return {};
    }
}

std::string no_entry(Cap) { return {}; }

bool known_scan_code(uint8_t code) {
    using namespace key_code;
    return (code >= f1 && code <= f10) || code == home || code == up || code == page_up || code == left ||
           code == right || code == end || code == down || code == page_down || code == insert || code == del ||
           code == f11 || code == f12;
}

// Bytes above 127 come through as they are, for the find prompt's UTF-8.
bool known_plain_code(uint8_t code) {
    return code == key_code::backspace || code == key_code::tab || code == key_code::enter ||
           code == key_code::escape || code == key_code::ctrl_l || (code >= 32 && code <= 126) || code >= 128;
}

void check_codes(const std::vector<uint8_t>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == key_code::extended) {
            FUZZ_CHECK(i + 1 < codes.size());
            FUZZ_CHECK(known_scan_code(codes[i + 1]));
            ++i;
        } else {
            FUZZ_CHECK(known_plain_code(codes[i]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool with_entry = (data[0] & 1) != 0;
    const auto make = [&] { return KeyDecoder(with_entry ? key_sequences(vt100_like) : key_sequences(no_entry)); };

    KeyDecoder pieces = make();
    KeyDecoder whole = make();
    std::vector<uint8_t> codes, since_wait;
    std::string bytes, unwaited;
    std::size_t escapes = 0;
    for (std::size_t at = 1; at < size;) {
        const bool wait_runs_out = (data[at] & 0x80) != 0;
        const std::size_t length = std::min<std::size_t>(data[at] & 31, size - at - 1);
        const std::string piece(reinterpret_cast<const char*>(data + at + 1), length);
        at += 1 + length;
        for (char c : piece) escapes += c == '\033' ? 1 : 0;
        std::vector<uint8_t> got = pieces.feed(piece);
        unwaited += piece;
        if (wait_runs_out) {
            const std::vector<uint8_t> rest = pieces.timed_out();
            got.insert(got.end(), rest.begin(), rest.end());
            FUZZ_CHECK(!pieces.waiting());
        }
        since_wait.insert(since_wait.end(), got.begin(), got.end());
        codes.insert(codes.end(), got.begin(), got.end());
        if (wait_runs_out) {
            // The same bytes in one read decode the same.
            std::vector<uint8_t> at_once = whole.feed(unwaited);
            const std::vector<uint8_t> rest = whole.timed_out();
            at_once.insert(at_once.end(), rest.begin(), rest.end());
            FUZZ_CHECK(at_once == since_wait);
            since_wait.clear();
            unwaited.clear();
        }
        bytes += piece;
    }
    const std::vector<uint8_t> rest = pieces.timed_out();
    codes.insert(codes.end(), rest.begin(), rest.end());
    FUZZ_CHECK(!pieces.waiting());
    check_codes(codes);

    std::size_t escape_keys = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == key_code::extended) ++i;
        else if (codes[i] == key_code::escape) ++escape_keys;
    }
    FUZZ_CHECK(escape_keys <= escapes);
    return 0;
}
