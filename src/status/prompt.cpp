// The prompt is drawn as the status line's message: a message already
// replaces the indicators and leaves the rest of the row alone, and the
// longest prompt, 6 + 32 + 1 characters, is exactly the 39 it may hold.
// A UTF-8 prompt keeps 32 columns of its text's end on show: the pc screen
// gets "?" where a character lies beyond code page 437, the text screen the
// character itself.
#include "status/prompt.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/text_cell.h"
#include "common/utf8_decode.h"
#include "status/status_line.h"
#include "text/char_width.h"

Prompt::Prompt(PromptKind kind, bool utf8)
    : kind_(kind), utf8_(utf8), limit_(kind == PromptKind::find ? FIND_LIMIT : LOAD_LIMIT) {}

void Prompt::take_utf8(uint8_t code) {
    if (pending_length_ == 0 && code < 0xC2) return;  // no sequence starts with it
    pending_[pending_length_++] = code;
    const Utf8Step step = utf8_step(pending_, static_cast<std::size_t>(pending_length_));
    if (step.kind == Utf8Step::Kind::cut) return;
    const int length = pending_length_;
    pending_length_ = 0;
    if (step.kind == Utf8Step::Kind::invalid) {
        // The byte that broke the sequence may begin the next one.
        if (step.length < length) take_utf8(code);
        return;
    }
    if (step.scalar < 0xA0 || characters_ >= limit_ || length_ + length > LOAD_LIMIT) return;
    std::memcpy(text_ + length_, pending_, static_cast<std::size_t>(length));
    length_ = static_cast<int16_t>(length_ + length);
    text_[length_] = '\0';
    ++characters_;
}

PromptStep Prompt::feed(uint8_t code) {
    if (utf8_ && code >= 0x80) {
        take_utf8(code);
        return PromptStep::typing;
    }
    pending_length_ = 0;  // a sequence cut short by another key is dropped
    if (code >= key_code::space && code < key_code::rubout) {
        if (utf8_) {
            if (characters_ >= limit_) return PromptStep::typing;
            ++characters_;
        }
        if (length_ < limit_) {
            text_[length_++] = static_cast<char>(code);
            text_[length_] = '\0';
        }
        return PromptStep::typing;
    }
    switch (code) {
    case key_code::backspace:
    case key_code::rubout:
        if (length_ == 0) return PromptStep::typing;
        // A whole character goes, with its continuation bytes.
        --length_;
        while (utf8_ && length_ > 0 && (static_cast<uint8_t>(text_[length_]) & 0xC0) == 0x80) --length_;
        text_[length_] = '\0';
        if (characters_ > 0) --characters_;
        return PromptStep::typing;
    case key_code::tab: return kind_ == PromptKind::load ? PromptStep::complete : PromptStep::typing;
    case key_code::enter: return PromptStep::run;
    case key_code::escape: return PromptStep::cancel;
    default: return PromptStep::typing;  // other control codes and bytes above 126 are not taken
    }
}

bool Prompt::set_text(const char* text, int length) {
    if (length < 0 || length > limit_) return false;
    std::memcpy(text_, text, static_cast<std::size_t>(length));
    length_ = static_cast<int16_t>(length);
    text_[length_] = '\0';
    return true;
}

void Prompt::draw(StatusLine& status) const {
    if (utf8_) {
        draw_utf8(status);
        return;
    }
    char shown[40];
    const char* label = kind_ == PromptKind::find ? "Find: " : "Load: ";
    const int from = length_ > SHOWN ? length_ - SHOWN : 0;
    const std::size_t label_length = std::strlen(label);
    std::memcpy(shown, label, label_length);
    std::memcpy(shown + label_length, text_ + from, static_cast<std::size_t>(length_ - from));
    std::size_t end = label_length + static_cast<std::size_t>(length_ - from);
    shown[end++] = '_';
    shown[end] = '\0';
    status.set_message(shown);
}

namespace {

TextScreenCell plain_cell(char32_t ch) {
    TextScreenCell cell;
    cell.ch = ch;
    return cell;
}

}  // namespace

void Prompt::draw_utf8(StatusLine& status) const {
    struct Shown {
        char32_t ch;
        int width;
    };
    std::vector<Shown> chars;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text_);
    for (int k = 0; k < length_;) {
        const Utf8Step step = utf8_step(bytes + k, static_cast<std::size_t>(length_ - k));
        const int width = char_width(step.scalar);
        chars.push_back({step.scalar, width < 0 ? 1 : width});
        k += step.length;
    }
    // The end of the text, as many characters as fit the columns.
    std::size_t from = chars.size();
    int columns = 0;
    while (from > 0 && columns + chars[from - 1].width <= SHOWN) columns += chars[--from].width;
    while (from < chars.size() && chars[from].width == 0) ++from;  // a mark without its character
    std::vector<TextScreenCell> cells;
    std::string shown = "Find: ";
    for (const char ch : shown) cells.push_back(plain_cell(static_cast<char32_t>(ch)));
    for (std::size_t k = from; k < chars.size(); ++k) {
        const Shown& c = chars[k];
        if (c.width == 0) {
            TextScreenCell& base = cells.back().width == 0 ? cells[cells.size() - 2] : cells.back();
            for (char32_t& mark : base.marks) {
                if (mark == 0) {
                    mark = c.ch;
                    break;
                }
            }
            continue;
        }
        TextScreenCell cell;
        cell.ch = c.ch;
        cell.width = static_cast<uint8_t>(c.width);
        cells.push_back(cell);
        shown += c.ch < 127 ? static_cast<char>(c.ch) : '?';
        if (c.width == 2) {
            TextScreenCell right;
            right.width = 0;
            cells.push_back(right);
            shown += '?';
        }
    }
    cells.push_back(plain_cell(U'_'));
    shown += '_';
    status.set_message(shown.c_str(), std::move(cells));
}
