// Terminal keys to PC key codes: a plain key gives its character code, an
// extended key 0 and then its scan code. The decoder works on the bytes the
// terminal sends, so it is tested without one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "terminal/capabilities.h"

// A terminal's key sequence and the codes it stands for.
struct KeySequence {
    std::string bytes;
    std::vector<uint8_t> codes;
};

// The sequences of a terminfo entry (`lookup` gives a capability's string
// by its Cap, empty where absent) and then the common forms of the same keys, which
// terminals send whatever their entry says: both cursor-key forms, the
// editing keys, keypad Enter, and F1 to F12 as xterm, the Linux console and
// VT220s send them. The entry's own come first and win.
template <typename Lookup>
std::vector<KeySequence> key_sequences(Lookup lookup);

class KeyDecoder {
public:
    explicit KeyDecoder(std::vector<KeySequence> sequences);

    // Bytes as they arrived; gives the codes of every key they complete.
    // Bytes that may still become a known sequence are held.
    std::vector<uint8_t> feed(const std::string& bytes);
    // Whether bytes are held; the caller waits a moment for the rest.
    bool waiting() const { return !held_.empty(); }
    // No more came: a held lone ESC is the ESC key, anything else held is
    // dropped.
    std::vector<uint8_t> timed_out();

private:
    void decode(std::vector<uint8_t>& codes, bool final);

    std::vector<KeySequence> sequences_;
    std::string held_;
};

// The capabilities of the keys the viewer reads, with their codes.
struct KeyCapability {
    Cap cap;
    std::vector<uint8_t> codes;
};
const std::vector<KeyCapability>& key_capabilities();
// The common forms, whatever the entry.
const std::vector<KeySequence>& common_key_sequences();

template <typename Lookup>
std::vector<KeySequence> key_sequences(Lookup lookup) {
    std::vector<KeySequence> sequences;
    for (const KeyCapability& k : key_capabilities()) {
        std::string bytes = lookup(k.cap);
        if (!bytes.empty()) sequences.push_back({std::move(bytes), k.codes});
    }
    for (const KeySequence& s : common_key_sequences()) sequences.push_back(s);
    return sequences;
}
