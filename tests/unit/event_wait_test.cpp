// The one wait, over a scripted event source (support/scripted_source.h):
// ticks, resizes, keys and the input's arrival in a fixed order on the
// source's own clock, so no test sleeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/event_wait.h"
#include "console/text_console.h"
#include "support/scripted_source.h"

namespace {

using Codes = std::vector<uint8_t>;

// What a wait reported, as "kind@time" (and the answer's bytes).
std::string shown(const Event& e) {
    static const char* const NAMES[] = {"key", "input", "end", "resize", "tick", "answer", "none"};
    std::string s = NAMES[static_cast<int>(e.kind)] + std::string("@") + std::to_string(e.time_ms);
    if (e.kind == EventKind::answer) s += ":" + e.bytes;
    return s;
}

// A console whose wait sleeps on the script, and an input whose arrivals
// (true) and end (false) are taken in turn.
struct Rig {
    explicit Rig(std::vector<ScriptedWake> script, std::vector<bool> input_goes_on = {}) : source(std::move(script)) {
        console.reset(25);
        console.set_terminal_size(24, 80);
        console.install_hooks({[this](const TextConsole&) { ++presents; }, {}, {}, {}});
        console.events().set_source(&source);
        console.events().forget_resize();
        if (!input_goes_on.empty()) {
            arrivals = std::deque<bool>(input_goes_on.begin(), input_goes_on.end());
            console.set_key_wait_hook({INPUT_FD, [this] {
                                           ++served;
                                           const bool goes_on = arrivals.empty() || arrivals.front();
                                           if (!arrivals.empty()) arrivals.pop_front();
                                           if (!goes_on) console.set_key_wait_hook({});
                                           return goes_on;
                                       }});
        }
    }
    // The key codes read off the queue, in order.
    Codes read_all() {
        Codes codes;
        while (console.keys_waiting() > 0) codes.push_back(console.read_key());
        return codes;
    }

    static constexpr int INPUT_FD = 7;
    ScriptedSource source;
    TextConsole console;
    std::deque<bool> arrivals;
    int served = 0;
    int presents = 0;
};

// What the key loop is told, in order, over a script: every wait asks with
// the deadline of its row; keys are read off the queue as the loop would.
TEST(EventWait, TheKeyLoopHearsEveryEventInOrder) {
    struct Case {
        const char* name;
        std::vector<ScriptedWake> script;
        std::vector<bool> input;  // empty: no input kept
        std::vector<int64_t> deadlines;
        std::vector<std::string> expected;
    } cases[] = {
        {"a tick at its deadline, with nothing else", {}, {}, {50, 120}, {"tick@50", "tick@120"}},
        {"a deadline already past is a tick at once", {}, {}, {0}, {"tick@0"}},
        {"a key before the deadline, then the tick",
         {wake_at(10, {'a'}, false)},
         {},
         {100, 100},
         {"key@10", "tick@100"}},
        {"input arriving before the deadline does not take the tick's place",
         {wake_at(10, Codes{}, true), wake_at(30, Codes{}, true)},
         {true, true},
         {40, 40, 40},
         {"input@10", "input@30", "tick@40"}},
        {"a resize, told once",
         {wake_at(5, Codes{}, false, 30, 100), wake_at(9, {'x'}, false)},
         {},
         {NO_DEADLINE, NO_DEADLINE},
         {"resize@5", "key@9"}},
        {"a resize to the same size is no event",
         {wake_at(5, Codes{}, false, 24, 80), wake_at(9, {'x'}, false)},
         {},
         {NO_DEADLINE},
         {"key@9"}},
        {"a key and the input in one wake: both",
         {wake_at(3, {'k'}, true)},
         {true},
         {NO_DEADLINE, NO_DEADLINE},
         {"input@3", "key@3"}},
        {"a key with the input's end: both",
         {wake_at(3, Codes{}, true), wake_at(4, {0, 81}, true)},
         {true, false},
         {NO_DEADLINE, NO_DEADLINE, NO_DEADLINE},
         {"input@3", "end@4", "key@4"}},
        {"a resize, a key and the input in one wake: all three",
         {wake_at(6, {'q'}, true, 10, 40)},
         {true},
         {NO_DEADLINE, NO_DEADLINE, NO_DEADLINE},
         {"input@6", "resize@6", "key@6"}},
        {"a resize before the deadline, then the tick",
         {wake_at(20, Codes{}, false, 12, 50)},
         {},
         {60, 60},
         {"resize@20", "tick@60"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.script, c.input);
        std::vector<std::string> got;
        try {
            for (int64_t deadline : c.deadlines) {
                const Event e = rig.console.events().next(deadline);
                got.push_back(shown(e));
                if (e.kind == EventKind::key) rig.read_all();
            }
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(rig.console.keys_waiting(), 0u);
        EXPECT_GE(rig.presents, rig.source.sleeps) << "the screen is shown before every sleep";
    }
}

// The keys come out in the order they were typed, whatever came with them.
TEST(EventWait, NoKeyIsLostWhileTheInputArrives) {
    Rig rig({wake_at(1, {'a'}, true),
             wake_at(2, Codes{}, true),
             wake_at(3, {0, 80, 'b'}, true),
             wake_at(4, {'c'}, true)},
            {true, true, true, false});
    Codes typed;
    int input_events = 0;
    try {
        // As the spool's waits go: until the input has ended and no key is left.
        for (int k = 0; k < 16 && (rig.console.events().input().fd >= 0 || rig.console.keys_waiting() > 0); ++k) {
            const Event e = rig.console.events().next(NO_DEADLINE, KEYS_AND_INPUT);
            if (e.kind == EventKind::input_arrived || e.kind == EventKind::input_ended) ++input_events;
            if (e.kind == EventKind::key) typed.push_back(rig.console.read_key());
        }
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(typed, (Codes{'a', 0, 80, 'b', 'c'}));
    EXPECT_EQ(input_events, 4);
    EXPECT_EQ(rig.served, 4);
    EXPECT_EQ(rig.source.input_fds.front(), Rig::INPUT_FD) << "the sleep watches the input";
}

// A wait inside a command (a flash's key) takes only keys: the resize and
// the input's end it meets are kept for the key loop, in that order, and the
// console has the new size at once, so the screen shown fits the terminal.
TEST(EventWait, AWaitInsideACommandKeepsWhatIsNotItsOwn) {
    Rig rig({wake_at(1, Codes{}, false, 10, 40), wake_at(2, Codes{}, true), wake_at(3, {'y'}, false)}, {false});
    EXPECT_EQ(rig.console.read_key(), 'y');
    EXPECT_EQ(rig.console.terminal_rows(), 10);
    EXPECT_EQ(rig.console.terminal_columns(), 40);
    EXPECT_EQ(rig.served, 1) << "the input is kept while the command waits";
    EXPECT_EQ(shown(rig.console.events().next()), "resize@3");
    EXPECT_EQ(shown(rig.console.events().next()), "end@3");
    EXPECT_EQ(rig.console.events().input().fd, -1);
}

// A resize a test makes on the memory console is the key loop's event too.
TEST(EventWait, AResizeOfTheMemoryConsoleIsAnEvent) {
    TextConsole console;
    console.set_terminal_size(30, 90);
    console.push_key('z');
    EXPECT_EQ(console.events().next().kind, EventKind::resize);
    EXPECT_EQ(console.events().next().kind, EventKind::key);
    EXPECT_EQ(console.read_key(), 'z');
    EXPECT_EQ(console.events().next().kind, EventKind::none);
}

// Without a source only queued keys and the input kept can come; then none,
// at once.
TEST(EventWait, WithoutASourceQueuedKeysThenTheInputThenNone) {
    TextConsole console;
    console.push_key('k');
    std::deque<bool> arrivals{true, true, false};
    console.set_key_wait_hook({3, [&] {
                                   const bool goes_on = arrivals.front();
                                   arrivals.pop_front();
                                   if (!goes_on) console.set_key_wait_hook({});
                                   return goes_on;
                               }});
    std::vector<EventKind> kinds;
    kinds.push_back(console.events().next().kind);
    console.read_key();
    for (int k = 0; k < 4; ++k) kinds.push_back(console.events().next().kind);
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::key, EventKind::input_arrived, EventKind::input_arrived,
                                             EventKind::input_ended, EventKind::none}));
    EXPECT_EQ(console.events().next(50).kind, EventKind::none) << "no clock to wait on";
    EXPECT_EQ(console.read_key(), 27) << "an empty queue reads as ESC";
}

// The terminal's answer to a query, by a deadline: its bytes as sent, or a
// tick when it does not come in time.
TEST(EventWait, TheTerminalsAnswerByItsDeadline) {
    Rig answered({answer_at(40, "\x1b_Gi=1;OK\x1b\\")});
    EXPECT_EQ(shown(answered.console.events().answer(200)), "answer@40:\x1b_Gi=1;OK\x1b\\");
    EXPECT_EQ(answered.console.keys_waiting(), 0u) << "an answer is not keys";
    Rig late({answer_at(300, "\x1b[?62c")});
    EXPECT_EQ(shown(late.console.events().answer(200)), "tick@200");
    TextConsole alone;
    EXPECT_EQ(alone.events().answer(200).kind, EventKind::tick);
}

}  // namespace
