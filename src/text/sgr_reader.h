// Reads the parameters of one SGR sequence a byte at a time onto a style.
// Each parameter is applied as soon as it is complete, so a sequence of any
// length costs a few words of state; the caller keeps the style it started
// from until the final byte says whether the sequence was SGR at all.
#pragma once

#include <cstdint>

#include "common/text_cell.h"

class SgrReader {
public:
    explicit SgrReader(TextStyle style) : style_(style) {}

    // The parameter bytes, in order: '0' to '9', ';' and ':' only.
    void digit(uint8_t d) {
        value_ = value_ >= VALUE_CAP ? VALUE_CAP : value_ * 10 + d;
        has_digits_ = true;
    }
    void separator(bool colon);
    // The final "m": the style with every parameter applied.
    TextStyle finish();

private:
    // A colour sequence of the ";" form still taking its numbers.
    enum class Colour : uint8_t { none, selector, index, red, green, blue };
    static constexpr uint32_t VALUE_CAP = 100000;  // past every meaningful value
    static constexpr uint32_t MISSING = UINT32_MAX;
    static constexpr int GROUP_KEPT = 6;  // 38:2:S:R:G:B is the longest form read

    void end_value();
    void end_group();
    void apply(uint32_t code);
    void apply_with_parts();
    TextColour* colour_target(uint32_t code);

    TextStyle style_;
    uint32_t value_ = 0;
    bool has_digits_ = false;
    // The parameter with its ":" parts: the first GROUP_KEPT, and how many.
    uint32_t group_[GROUP_KEPT] = {};
    int group_count_ = 0;

    Colour colour_ = Colour::none;
    TextColour* colour_into_ = nullptr;  // nullptr: read and dropped (58, underline colour)
    bool colour_bad_ = false;
    uint8_t rgb_[3] = {};
};
