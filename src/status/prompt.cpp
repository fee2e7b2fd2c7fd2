// The prompt is drawn as the status line's message: a message already
// replaces the indicators and leaves the rest of the row alone, and the
// longest prompt, 6 + 32 + 1 characters, is exactly the 39 it may hold.
#include "status/prompt.h"

#include <cstring>

#include "common/key_codes.h"
#include "status/status_line.h"

Prompt::Prompt(PromptKind kind)
    : kind_(kind), limit_(kind == PromptKind::find ? FIND_LIMIT : LOAD_LIMIT) {}

PromptStep Prompt::feed(uint8_t code) {
    if (code >= key_code::space && code < key_code::rubout) {
        if (length_ < limit_) {
            text_[length_++] = static_cast<char>(code);
            text_[length_] = '\0';
        }
        return PromptStep::typing;
    }
    switch (code) {
    case key_code::backspace:
    case key_code::rubout:
        if (length_ > 0) text_[--length_] = '\0';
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
