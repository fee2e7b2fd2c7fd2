// One pass of the loop per sleep: what was kept for the key loop first, then
// the queued keys, then the deadline, then a sleep. A wake is served whole
// before anything is reported, in one order: the size, the input, the keys,
// so no key that came with the input, and no resize, is left behind.
#include "console/event_wait.h"

#include <utility>

#include "console/text_console.h"

void EventWait::set_input(KeyWaitHook hook) { input_ = std::move(hook); }

void EventWait::reset() {
    source_ = nullptr;
    input_ = KeyWaitHook{};
    resize_kept_ = false;
    input_end_kept_ = false;
}

bool EventWait::serve_input(const KeyWaitHook& input, EventKinds takes, Event& event) {
    const bool goes_on = input.on_ready && input.on_ready();
    const EventKind kind = goes_on ? EventKind::input_arrived : EventKind::input_ended;
    if ((takes & kind_bit(kind)) != 0) {
        event.kind = kind;
        return true;
    }
    if (kind == EventKind::input_ended) input_end_kept_ = true;
    return false;
}

Event EventWait::next(int64_t deadline_ms, EventKinds takes) {
    for (;;) {
        if (resize_kept_ && (takes & kind_bit(EventKind::resize)) != 0) {
            resize_kept_ = false;
            return {EventKind::resize, now_ms(), {}};
        }
        if (input_end_kept_ && (takes & kind_bit(EventKind::input_ended)) != 0) {
            input_end_kept_ = false;
            return {EventKind::input_ended, now_ms(), {}};
        }
        if (console_.keys_waiting() > 0 && (takes & kind_bit(EventKind::key)) != 0)
            return {EventKind::key, now_ms(), {}};
        // A copy: serving the input may end it, and with it the hook.
        const KeyWaitHook input = input_;
        const bool input_wanted = (takes & (kind_bit(EventKind::input_arrived) | kind_bit(EventKind::input_ended))) != 0;
        Event event{EventKind::none, 0, {}};
        if (source_ == nullptr) {
            if (input.fd < 0 || !input_wanted) return event;
            if (serve_input(input, takes, event)) return event;
            continue;
        }
        event.time_ms = source_->now_ms();
        if (deadline_ms != NO_DEADLINE && event.time_ms >= deadline_ms) {
            event.kind = EventKind::tick;
            return event;
        }
        console_.show();
        const Wake wake = source_->sleep(input.fd, deadline_ms);
        int rows = 0, columns = 0;
        if (wake.resized && source_->size(rows, columns)) console_.set_terminal_size(rows, columns);
        const bool served = wake.input && input.fd >= 0 && serve_input(input, takes, event);
        if (wake.keys) source_->take_keys(console_);
        if (served) {
            event.time_ms = source_->now_ms();
            return event;
        }
    }
}

bool EventWait::key_ready() {
    if (console_.keys_waiting() == 0 && source_ != nullptr) source_->take_keys(console_);
    return console_.keys_waiting() > 0;
}

Event EventWait::answer(int64_t deadline_ms) {
    Event event{EventKind::tick, now_ms(), {}};
    if (source_ == nullptr) return event;
    event.bytes = source_->read_answer(deadline_ms);
    event.time_ms = source_->now_ms();
    if (!event.bytes.empty()) event.kind = EventKind::answer;
    return event;
}
