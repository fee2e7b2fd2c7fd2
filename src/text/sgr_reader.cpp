// The SGR codes and their colour forms: 38/48 with ";5;N", ";2;R;G;B",
// ":5:N", ":2:R:G:B" and ":2:S:R:G:B". A colour with a number missing or
// above 255 changes nothing; one with another selector skips itself and
// the selector. Unknown codes are ignored.
#include "text/sgr_reader.h"

void SgrReader::end_value() {
    const uint32_t value = has_digits_ ? value_ : MISSING;
    if (group_count_ < GROUP_KEPT) group_[group_count_] = value;
    ++group_count_;
    value_ = 0;
    has_digits_ = false;
}

void SgrReader::separator(bool colon) {
    end_value();
    if (!colon) end_group();
}

TextStyle SgrReader::finish() {
    end_value();
    end_group();
    return style_;
}

void SgrReader::end_group() {
    if (group_count_ > 1) {
        // A parameter with ":" parts is whole in itself: a ";" colour still
        // waiting for numbers gets none from it.
        colour_ = Colour::none;
        apply_with_parts();
    } else {
        apply(group_[0]);
    }
    group_count_ = 0;
}

TextColour* SgrReader::colour_target(uint32_t code) {
    return code == 38 ? &style_.fg : code == 48 ? &style_.bg : nullptr;
}

void SgrReader::apply_with_parts() {
    const uint32_t code = group_[0];
    const uint32_t* part = group_ + 1;
    const int parts = group_count_ - 1;
    if (code == 4) {
        if (parts != 1 || part[0] > 5) return;
        if (part[0] == 0) {
            style_.attrs &= static_cast<uint16_t>(~TEXT_UNDERLINE);
        } else {
            style_.attrs |= TEXT_UNDERLINE;
        }
        return;
    }
    if (code != 38 && code != 48 && code != 58) return;
    TextColour* into = colour_target(code);
    if (part[0] == 5 && parts == 2) {
        if (part[1] <= 255 && into != nullptr) *into = TextColour::palette(static_cast<uint8_t>(part[1]));
    } else if (part[0] == 2 && (parts == 4 || parts == 5)) {
        // The colour space, when given, comes first and is not used.
        const uint32_t* rgb = part + parts - 3;
        if (rgb[0] <= 255 && rgb[1] <= 255 && rgb[2] <= 255 && into != nullptr) {
            *into = TextColour::rgb(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
        }
    }
}

void SgrReader::apply(uint32_t code) {
    switch (colour_) {
    case Colour::none: break;
    case Colour::selector:
        colour_ = code == 5 ? Colour::index : code == 2 ? Colour::red : Colour::none;
        colour_bad_ = false;
        return;
    case Colour::index:
        if (code <= 255 && colour_into_ != nullptr) *colour_into_ = TextColour::palette(static_cast<uint8_t>(code));
        colour_ = Colour::none;
        return;
    case Colour::red:
    case Colour::green:
    case Colour::blue: {
        const int k = static_cast<int>(colour_) - static_cast<int>(Colour::red);
        if (code > 255) colour_bad_ = true;
        rgb_[k] = static_cast<uint8_t>(code);
        if (colour_ != Colour::blue) {
            colour_ = static_cast<Colour>(static_cast<int>(colour_) + 1);
            return;
        }
        if (!colour_bad_ && colour_into_ != nullptr) *colour_into_ = TextColour::rgb(rgb_[0], rgb_[1], rgb_[2]);
        colour_ = Colour::none;
        return;
    }
    }

    uint16_t& attrs = style_.attrs;
    switch (code) {
    case MISSING:  // an empty parameter is a reset, as ESC[m is
    case 0: style_ = TextStyle{}; break;
    case 1: attrs |= TEXT_BOLD; break;
    case 2: attrs |= TEXT_DIM; break;
    case 3: attrs |= TEXT_ITALIC; break;
    case 4:
    case 21: attrs |= TEXT_UNDERLINE; break;  // double underline shows as underline
    case 5:
    case 6: attrs |= TEXT_BLINK; break;
    case 7: attrs |= TEXT_REVERSE; break;
    case 8: attrs |= TEXT_HIDDEN; break;
    case 9: attrs |= TEXT_STRIKE; break;
    case 22: attrs &= static_cast<uint16_t>(~(TEXT_BOLD | TEXT_DIM)); break;
    case 23: attrs &= static_cast<uint16_t>(~TEXT_ITALIC); break;
    case 24: attrs &= static_cast<uint16_t>(~TEXT_UNDERLINE); break;
    case 25: attrs &= static_cast<uint16_t>(~TEXT_BLINK); break;
    case 27: attrs &= static_cast<uint16_t>(~TEXT_REVERSE); break;
    case 28: attrs &= static_cast<uint16_t>(~TEXT_HIDDEN); break;
    case 29: attrs &= static_cast<uint16_t>(~TEXT_STRIKE); break;
    case 39: style_.fg = TextColour(); break;
    case 49: style_.bg = TextColour(); break;
    case 38:
    case 48:
    case 58:  // the underline colour: its numbers are read so they are not taken for codes
        colour_ = Colour::selector;
        colour_into_ = colour_target(code);
        break;
    default:
        if (code >= 30 && code <= 37) style_.fg = TextColour::palette(static_cast<uint8_t>(code - 30));
        if (code >= 90 && code <= 97) style_.fg = TextColour::palette(static_cast<uint8_t>(code - 90 + 8));
        if (code >= 40 && code <= 47) style_.bg = TextColour::palette(static_cast<uint8_t>(code - 40));
        if (code >= 100 && code <= 107) style_.bg = TextColour::palette(static_cast<uint8_t>(code - 100 + 8));
        break;
    }
}
