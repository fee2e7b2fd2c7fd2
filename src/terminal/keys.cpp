// The key table and the decoder. An ESC with more input right behind it
// that is no known sequence is the start of one the table lacks (Alt-x, a
// key the entry has no string for): the whole sequence is dropped, so it can
// never pass for the ESC that ends the view.
#include "terminal/keys.h"

#include <algorithm>
#include <string_view>

#include "common/key_codes.h"

namespace {

using key_code::extended;

std::vector<uint8_t> ext(uint8_t scan_code) { return {extended, scan_code}; }

bool is_parameter(char c) { return c >= 0x20 && c < 0x40; }
bool is_final(char c) { return c >= 0x40 && c < 0x7F; }

// A plain byte's code; nothing for bytes the viewer has no code for. Bytes
// above 127 come through one by one, so the text view's find prompt can
// put the UTF-8 of a typed character together; no command has their codes.
void plain_key(std::vector<uint8_t>& codes, unsigned char c) {
    if (c == '\r' || c == '\n') codes.push_back(key_code::enter);
    else if (c == 8 || c == 127) codes.push_back(key_code::backspace);
    else if (c == '\t' || c == 27 || c == key_code::ctrl_l || (c >= 32 && c <= 126) || c >= 128) codes.push_back(c);
}

}  // namespace

const std::vector<KeyCapability>& key_capabilities() {
    static const std::vector<KeyCapability> TABLE = {
        {Cap::kent, {key_code::enter}},
        {Cap::khome, ext(key_code::home)},      {Cap::ka1, ext(key_code::home)},
        {Cap::kcuu1, ext(key_code::up)},        {Cap::kpp, ext(key_code::page_up)},
        {Cap::ka3, ext(key_code::page_up)},     {Cap::kcub1, ext(key_code::left)},
        {Cap::kcuf1, ext(key_code::right)},     {Cap::kend, ext(key_code::end)},
        {Cap::kc1, ext(key_code::end)},         {Cap::kcud1, ext(key_code::down)},
        {Cap::knp, ext(key_code::page_down)},   {Cap::kc3, ext(key_code::page_down)},
        {Cap::kich1, ext(key_code::insert)},    {Cap::kdch1, ext(key_code::del)},
        {Cap::kf1, ext(key_code::f1)},          {Cap::kf2, ext(key_code::f1 + 1)},
        {Cap::kf3, ext(key_code::f1 + 2)},      {Cap::kf4, ext(key_code::f1 + 3)},
        {Cap::kf5, ext(key_code::f1 + 4)},      {Cap::kf6, ext(key_code::f1 + 5)},
        {Cap::kf7, ext(key_code::f1 + 6)},      {Cap::kf8, ext(key_code::f1 + 7)},
        {Cap::kf9, ext(key_code::f1 + 8)},      {Cap::kf10, ext(key_code::f10)},
        {Cap::kf11, ext(key_code::f11)},        {Cap::kf12, ext(key_code::f12)},
    };
    return TABLE;
}

const std::vector<KeySequence>& common_key_sequences() {
    static const std::vector<KeySequence> TABLE = {
        {"\033[A", ext(key_code::up)},      {"\033OA", ext(key_code::up)},
        {"\033[B", ext(key_code::down)},    {"\033OB", ext(key_code::down)},
        {"\033[C", ext(key_code::right)},   {"\033OC", ext(key_code::right)},
        {"\033[D", ext(key_code::left)},    {"\033OD", ext(key_code::left)},
        {"\033[H", ext(key_code::home)},    {"\033OH", ext(key_code::home)},
        {"\033[1~", ext(key_code::home)},   {"\033[7~", ext(key_code::home)},
        {"\033[F", ext(key_code::end)},     {"\033OF", ext(key_code::end)},
        {"\033[4~", ext(key_code::end)},    {"\033[8~", ext(key_code::end)},
        {"\033[5~", ext(key_code::page_up)}, {"\033[6~", ext(key_code::page_down)},
        {"\033[2~", ext(key_code::insert)}, {"\033[3~", ext(key_code::del)},
        {"\033OM", {key_code::enter}},
        // F1 to F4: xterm's SS3 forms, VT220's and rxvt's CSI forms, the Linux console's.
        {"\033OP", ext(key_code::f1)},      {"\033OQ", ext(key_code::f1 + 1)},
        {"\033OR", ext(key_code::f1 + 2)},  {"\033OS", ext(key_code::f1 + 3)},
        {"\033[11~", ext(key_code::f1)},    {"\033[12~", ext(key_code::f1 + 1)},
        {"\033[13~", ext(key_code::f1 + 2)}, {"\033[14~", ext(key_code::f1 + 3)},
        {"\033[[A", ext(key_code::f1)},     {"\033[[B", ext(key_code::f1 + 1)},
        {"\033[[C", ext(key_code::f1 + 2)}, {"\033[[D", ext(key_code::f1 + 3)},
        {"\033[[E", ext(key_code::f1 + 4)},
        // F5 to F12.
        {"\033[15~", ext(key_code::f1 + 4)}, {"\033[17~", ext(key_code::f1 + 5)},
        {"\033[18~", ext(key_code::f1 + 6)}, {"\033[19~", ext(key_code::f1 + 7)},
        {"\033[20~", ext(key_code::f1 + 8)}, {"\033[21~", ext(key_code::f10)},
        {"\033[23~", ext(key_code::f11)},    {"\033[24~", ext(key_code::f12)},
    };
    return TABLE;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences) {
    // A sequence that is a single byte (an entry with kbs or kent as one
    // control character) is decoded as that byte anyway.
    for (KeySequence& s : sequences)
        if (s.bytes.size() >= 2 && s.bytes[0] == '\033') sequences_.push_back(std::move(s));
}

std::vector<uint8_t> KeyDecoder::feed(const std::string& bytes) {
    held_ += bytes;
    std::vector<uint8_t> codes;
    decode(codes, false);
    return codes;
}

std::vector<uint8_t> KeyDecoder::timed_out() {
    std::vector<uint8_t> codes;
    decode(codes, true);
    return codes;
}

// With `final`, nothing more will arrive for what is held.
void KeyDecoder::decode(std::vector<uint8_t>& codes, bool final) {
    std::size_t at = 0;
    while (at < held_.size()) {
        const std::string_view rest(held_.data() + at, held_.size() - at);
        if (rest[0] != '\033') {
            plain_key(codes, static_cast<unsigned char>(rest[0]));
            ++at;
            continue;
        }
        if (rest.size() == 1) {
            if (!final) break;  // a lone ESC, or the start of a sequence
            codes.push_back(key_code::escape);
            ++at;
            continue;
        }
        // ESC ESC is two presses of ESC, never the start of a sequence.
        if (rest[1] == '\033') {
            codes.push_back(key_code::escape);
            ++at;
            continue;
        }
        const KeySequence* match = nullptr;
        bool longer_possible = false;
        for (const KeySequence& s : sequences_) {
            if (rest.substr(0, s.bytes.size()) == s.bytes) {
                if (match == nullptr || s.bytes.size() > match->bytes.size()) match = &s;
            } else if (s.bytes.size() > rest.size() && s.bytes.compare(0, rest.size(), rest) == 0) {
                longer_possible = true;
            }
        }
        if (match != nullptr) {
            codes.insert(codes.end(), match->codes.begin(), match->codes.end());
            at += match->bytes.size();
            continue;
        }
        if (longer_possible && !final) break;
        // Unknown: CSI or SS3 runs over parameter bytes to one final byte;
        // any other ESC x is Alt-x. Dropped whole either way.
        std::size_t end = 2;
        if (rest[1] == '[' || rest[1] == 'O') {
            while (end < rest.size() && is_parameter(rest[end])) ++end;
            if (end == rest.size() && !final) break;  // the rest is still on its way
            if (end < rest.size() && is_final(rest[end])) ++end;
        }
        at += std::min(end, rest.size());
    }
    held_.erase(0, at);
}
