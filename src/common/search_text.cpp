#include "common/search_text.h"

#include <cstring>

#include "common/utf8_decode.h"

namespace {

constexpr bool is_letter(uint8_t c) { return is_ascii_letter(c); }
constexpr uint8_t fold(uint8_t c) { return fold_ascii(c); }

// How common a character is in text, to pick the one to look for first:
// a blank is everywhere, letters go by their frequency in English prose,
// digits and punctuation are rarer.
int commonness(uint8_t c) {
    static const char by_frequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 100;
    if (is_letter(c)) return 60 - static_cast<int>(std::strchr(by_frequency, fold(c)) - by_frequency);
    if (c >= '0' && c <= '9') return 20;
    return 10;
}

}  // namespace

SearchText::SearchText(const char* text, int length) {
    for (int k = 0; k < length && length_ < LIMIT; ++k) {
        const uint8_t c = static_cast<uint8_t>(text[k]);
        if (c < 32 || c > 126) continue;
        append(c, text + k, 1);
    }
    choose_anchors();
}

SearchText SearchText::from_utf8(const char* text, int length) {
    SearchText made;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (int k = 0; k < length && made.length_ < LIMIT;) {
        const Utf8Step step = utf8_step(bytes + k, static_cast<std::size_t>(length - k));
        const bool printable = step.kind == Utf8Step::Kind::scalar &&
                               ((step.scalar >= 32 && step.scalar < 127) || step.scalar >= 0xA0);
        if (printable) made.append(step.scalar, text + k, step.length);
        k += step.length;
    }
    made.choose_anchors();
    return made;
}

bool SearchText::operator==(const SearchText& other) const {
    return length_ == other.length_ && std::memcmp(chars_, other.chars_, sizeof chars_) == 0;
}

void SearchText::append(char32_t ch, const char* utf8, int bytes) {
    std::memcpy(text_ + bytes_, utf8, static_cast<std::size_t>(bytes));
    bytes_ += bytes;
    text_[bytes_] = '\0';
    if (ch < 128) {
        folded_[length_] = fold(static_cast<uint8_t>(ch));
        chars_[length_] = folded_[length_];
    } else {
        ascii_ = false;
        chars_[length_] = ch;
    }
    ++length_;
}

void SearchText::choose_anchors() {
    for (int k = 1; k < length_; ++k)
        if (commonness(folded_[k]) < commonness(folded_[anchor_])) anchor_ = k;
    // The last character, unless it is the anchor: a line that nearly
    // holds the text, as a log's lines do, most often differs at its end.
    second_anchor_ = length_ > 0 ? length_ - 1 : 0;
    if (second_anchor_ == anchor_) {
        for (int k = 0; k < length_; ++k) {
            if (k == anchor_) continue;
            if (second_anchor_ == anchor_ || commonness(folded_[k]) < commonness(folded_[second_anchor_])) second_anchor_ = k;
        }
    }
}
