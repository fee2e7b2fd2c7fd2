// A stand-in for the terminal under the console's one wait: a script of
// wakes, each at a time of its own clock, played in order, so a test drives
// ticks, resizes, keys and the input's arrival with no sleep. A sleep the
// script cannot answer throws: a failure, never a hang.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/event_wait.h"
#include "console/text_console.h"

using ScriptCodes = std::vector<uint8_t>;

// One wake of the script.
struct ScriptedWake {
    int64_t at = 0;                           // on the source's clock
    ScriptCodes keys;                         // the codes the terminal's bytes decode to
    bool input = false;                       // the input kept while waiting has more, or its end
    std::optional<std::pair<int, int>> size;  // a resize to rows x columns
    std::string answer;                       // bytes that are not keys
    // Done as the wake is played, before it is reported: a test writes the
    // input the wake announces into a real pipe.
    std::function<void()> before;
};

inline ScriptedWake wake_at(int64_t at, ScriptCodes keys, bool input, int rows = 0, int columns = 0) {
    std::optional<std::pair<int, int>> size;
    if (rows > 0) size = std::pair{rows, columns};
    return ScriptedWake{at, std::move(keys), input, size, {}, {}};
}
inline ScriptedWake answer_at(int64_t at, std::string bytes) { return ScriptedWake{at, {}, false, std::nullopt, std::move(bytes), {}}; }
// Input written into a pipe as the wake is played, and announced.
inline ScriptedWake input_at(int64_t at, std::function<void()> write) {
    return ScriptedWake{at, {}, true, std::nullopt, {}, std::move(write)};
}

class ScriptedSource final : public EventSource {
public:
    explicit ScriptedSource(std::vector<ScriptedWake> script) : script_(script.begin(), script.end()) {}

    int64_t now_ms() override { return clock_; }

    Wake sleep(int input_fd, int64_t deadline_ms) override {
        ++sleeps;
        input_fds.push_back(input_fd);
        if (deadline_ms != NO_DEADLINE && deadline_ms <= clock_)
            throw std::logic_error("slept again past its deadline: the tick was not given");
        if (script_.empty() || (deadline_ms != NO_DEADLINE && script_.front().at > deadline_ms)) {
            if (deadline_ms == NO_DEADLINE) throw std::logic_error("slept with nothing left to come");
            clock_ = deadline_ms;
            return {};
        }
        const ScriptedWake step = script_.front();
        script_.pop_front();
        clock_ = step.at;
        if (step.before) step.before();
        keys_.insert(keys_.end(), step.keys.begin(), step.keys.end());
        if (step.size) size_ = *step.size;
        Wake wake;
        wake.keys = !step.keys.empty();
        wake.input = step.input;
        wake.resized = step.size.has_value();
        return wake;
    }

    // Like the terminal's bytes, the codes stay until they are read.
    void take_keys(TextConsole& console) override {
        for (uint8_t code : keys_) console.push_key(code);
        keys_.clear();
    }

    bool size(int& rows, int& columns) override {
        rows = size_.first;
        columns = size_.second;
        return true;
    }

    std::string read_answer(int64_t deadline_ms) override {
        if (!script_.empty() && !script_.front().answer.empty() && script_.front().at <= deadline_ms) {
            clock_ = script_.front().at;
            const std::string bytes = script_.front().answer;
            script_.pop_front();
            return bytes;
        }
        clock_ = deadline_ms;
        return {};
    }

    int sleeps = 0;
    std::vector<int> input_fds;

private:
    std::deque<ScriptedWake> script_;
    std::deque<uint8_t> keys_;
    int64_t clock_ = 0;
    std::pair<int, int> size_{24, 80};
};
