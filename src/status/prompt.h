// The prompt on the status row: "Find: " or "Load: ", the text typed so far
// and a "_" where the next character goes, in the message area, so the
// name, line number and percentage stay. It holds the text and its limit
// and takes key codes one at a time; reading the keys is the caller's.
#pragma once

#include <cstdint>

class StatusLine;

enum class PromptKind : uint8_t { find, load };

// What a key code asks of the caller.
enum class PromptStep : uint8_t { typing, run, cancel, complete };

class Prompt {
public:
    static constexpr int16_t FIND_LIMIT = 32;   // characters
    static constexpr int16_t LOAD_LIMIT = 255;  // bytes of a file name
    static constexpr int16_t SHOWN = 32;        // the last this many show (columns, for UTF-8)

    // `utf8`: the key codes are UTF-8 and any character from U+00A0 up is
    // taken besides printable ASCII (the text view's find prompt).
    explicit Prompt(PromptKind kind, bool utf8 = false);

    // One plain key code. The second code of an extended key must never
    // reach here: the caller consumes both.
    PromptStep feed(uint8_t code);
    // Replaces the text (a completed name); false, and nothing changed,
    // when it does not fit the limit.
    bool set_text(const char* text, int length);

    PromptKind kind() const { return kind_; }
    const char* text() const { return text_; }
    int16_t length() const { return length_; }  // bytes
    int16_t limit() const { return limit_; }

    // Shows the prompt in place of a message; redraws the status row only.
    void draw(StatusLine& status) const;

private:
    void take_utf8(uint8_t code);
    void draw_utf8(StatusLine& status) const;

    PromptKind kind_;
    bool utf8_;
    int16_t limit_;
    int16_t length_ = 0;
    int16_t characters_ = 0;  // counted against the limit in UTF-8
    char text_[LOAD_LIMIT + 1] = {};
    uint8_t pending_[4] = {};  // a UTF-8 sequence still coming in
    int pending_length_ = 0;
};
