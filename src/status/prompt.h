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
    static constexpr int16_t SHOWN = 32;        // the last this many show

    explicit Prompt(PromptKind kind);

    // One plain key code. The second code of an extended key must never
    // reach here: the caller consumes both.
    PromptStep feed(uint8_t code);
    // Replaces the text (a completed name); false, and nothing changed,
    // when it does not fit the limit.
    bool set_text(const char* text, int length);

    PromptKind kind() const { return kind_; }
    const char* text() const { return text_; }
    int16_t length() const { return length_; }
    int16_t limit() const { return limit_; }

    // Shows the prompt in place of a message; redraws the status row only.
    void draw(StatusLine& status) const;

private:
    PromptKind kind_;
    int16_t limit_;
    int16_t length_ = 0;
    char text_[LOAD_LIMIT + 1] = {};
};
