// The key table: terminal keys as ncurses decodes them, to the codes a PC
// keyboard delivers for the same keys.
#include "console/keys.h"

#include <curses.h>

namespace {

struct ExtendedKey {
    int curses_key;
    uint8_t scan_code;
};

constexpr ExtendedKey EXTENDED[] = {
    {KEY_HOME, 71}, {KEY_A1, 71},  {KEY_UP, 72},    {KEY_PPAGE, 73}, {KEY_A3, 73},
    {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_END, 79}, {KEY_C1, 79},    {KEY_DOWN, 80},
    {KEY_NPAGE, 81}, {KEY_C3, 81}, {KEY_IC, 82},    {KEY_DC, 83},    {KEY_F(11), 133},
    {KEY_F(12), 134},
};

}  // namespace

int translate_key(int key, uint8_t out[2]) {
    if (key == '\r' || key == '\n' || key == KEY_ENTER) {
        out[0] = 13;
        return 1;
    }
    if (key == 27 || key == '\t' || (key >= 32 && key <= 126)) {
        out[0] = static_cast<uint8_t>(key);
        return 1;
    }
    if (key == KEY_BACKSPACE || key == 8 || key == 127) {
        out[0] = 8;
        return 1;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10)) {
        out[0] = 0;
        out[1] = static_cast<uint8_t>(59 + key - KEY_F(1));
        return 2;
    }
    for (const ExtendedKey& k : EXTENDED) {
        if (k.curses_key == key) {
            out[0] = 0;
            out[1] = k.scan_code;
            return 2;
        }
    }
    return 0;
}

std::vector<uint8_t> translate_keys(const std::vector<RawKey>& keys) {
    std::vector<uint8_t> codes;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const RawKey& k = keys[i];
        // ESC ESC is two presses of ESC, never the start of a sequence.
        if (!k.function_key && k.key == 27 && i + 1 < keys.size() && !keys[i + 1].function_key && keys[i + 1].key != 27) {
            ++i;
            if (keys[i].key == '[' || keys[i].key == 'O') {
                // CSI or SS3: parameter and intermediate bytes, then one final byte.
                while (i + 1 < keys.size() && !keys[i + 1].function_key && keys[i + 1].key >= 0x20 && keys[i + 1].key < 0x40)
                    ++i;
                if (i + 1 < keys.size() && !keys[i + 1].function_key && keys[i + 1].key >= 0x40 && keys[i + 1].key < 0x7F)
                    ++i;
            }
            continue;
        }
        uint8_t out[2];
        if (!k.function_key && k.key >= 128) continue;
        int n = translate_key(k.key, out);
        codes.insert(codes.end(), out, out + n);
    }
    return codes;
}
