// The program's one wait. The key loop, and every wait inside a command (a
// flash, a prompt, End's wait for piped input, the art view's load), ask it
// for the next event over the terminal, the standard input being kept and a
// clock. It only reports: what an event draws is drawn by whoever asked, and
// a wait inside a command keeps what is not its own for the key loop.
#pragma once

#include <cstdint>
#include <string>

#include "console/key_wait_hook.h"

class TextConsole;

constexpr int64_t NO_DEADLINE = -1;

enum class EventKind : uint8_t {
    key,            // a key code is queued in the console (none is taken)
    input_arrived,  // the input kept while waiting has more
    input_ended,    // it has ended, or been cut
    resize,         // the console's terminal size changed: the view shown lays itself out again
    tick,           // the deadline has come
    answer,         // bytes the terminal sent that are not keys (its answer to a query)
    none,           // nothing can come any more: a console with no terminal, its queue empty
};

struct Event {
    EventKind kind = EventKind::none;
    int64_t time_ms = 0;  // of the clock, when the event was seen
    std::string bytes;    // the answer's
};

// The kinds a wait takes; the others that come meanwhile are kept for the
// key loop (a resize, the input's end) or need no one (the input's arrival).
using EventKinds = uint8_t;
constexpr EventKinds kind_bit(EventKind kind) { return static_cast<EventKinds>(1u << static_cast<unsigned>(kind)); }
constexpr EventKinds KEYS_ONLY = kind_bit(EventKind::key);
constexpr EventKinds KEYS_AND_INPUT =
    kind_bit(EventKind::key) | kind_bit(EventKind::input_arrived) | kind_bit(EventKind::input_ended);
constexpr EventKinds EVERY_EVENT = 0xFF;

// What woke a sleep; any may be set together.
struct Wake {
    bool keys = false;     // the terminal has bytes
    bool input = false;    // the input's descriptor is readable or at its end
    bool resized = false;  // the size may have changed (or the view is back from Ctrl-Z)
};

// What the wait sleeps on: the terminal, or a test's stand-in that plays a
// script of wakes on a clock of its own, so no test has to sleep.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Milliseconds of a clock that never goes back.
    virtual int64_t now_ms() = 0;
    // Until the terminal has bytes, `input_fd` (when not -1) is readable or
    // at its end, a signal comes, or the clock reaches `deadline_ms`.
    virtual Wake sleep(int input_fd, int64_t deadline_ms) = 0;
    // The keys that have arrived, decoded into the console's queue.
    virtual void take_keys(TextConsole& console) = 0;
    // The terminal's size now; false when it cannot say.
    virtual bool size(int& rows, int& columns) = 0;
    // Bytes that arrive by `deadline_ms` as they are, not read as keys;
    // empty when none came.
    virtual std::string read_answer(int64_t deadline_ms) = 0;
};

class EventWait {
public:
    explicit EventWait(TextConsole& console) : console_(console) {}
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Null: the memory console alone, whose keys are all queued already.
    void set_source(EventSource* source) { source_ = source; }
    bool has_source() const { return source_ != nullptr; }
    // The input kept while waiting (see key_wait_hook.h).
    void set_input(KeyWaitHook hook);
    const KeyWaitHook& input() const { return input_; }

    // The next event of the kinds in `takes`, sleeping until one comes or
    // `deadline_ms` (a tick). The screen is shown before each sleep. With no
    // source a key is an event only when queued, and the input is read
    // here, which sleeps on it alone; else the answer is none.
    Event next(int64_t deadline_ms = NO_DEADLINE, EventKinds takes = EVERY_EVENT);
    // The keys that have arrived, taken without sleeping: whether one is queued.
    bool key_ready();
    // What the terminal sends by `deadline_ms` that is not keys: an answer
    // event, or a tick when nothing came.
    Event answer(int64_t deadline_ms);
    // The source's clock; 0 without one.
    int64_t now_ms() { return source_ != nullptr ? source_->now_ms() : 0; }

    // The console's terminal size changed, by the terminal or a test: the
    // key loop hears of it once.
    void size_changed() { resize_kept_ = true; }
    // A view about to be drawn for the first time is laid out at the size
    // the console has: a change before it is no news to it.
    void forget_resize() { resize_kept_ = false; }
    // Nothing kept, no source, no input.
    void reset();

private:
    // The input has more or has ended: the event for it, or none kept.
    bool serve_input(const KeyWaitHook& input, EventKinds takes, Event& event);

    TextConsole& console_;
    EventSource* source_ = nullptr;
    KeyWaitHook input_;
    bool resize_kept_ = false;
    bool input_end_kept_ = false;
};
