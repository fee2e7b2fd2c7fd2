// The screen writers over the console: each wraps its frame writer (a pure
// function from the last frame and the new cells to bytes) with the frame
// the terminal shows, so the terminal deals with one interface.
#include "terminal/screen_writer.h"

#include <utility>

#include "console/text_console.h"
#include "terminal/frame_writer.h"
#include "terminal/text_frame_writer.h"

namespace {

// 80 columns of PC cells, on the top left of the terminal.
class PcScreenWriter final : public ScreenWriter {
public:
    explicit PcScreenWriter(const TerminalStrings& strings) : writer_(strings) {}

    std::string update(const TextConsole& screen) override {
        FrameUpdate next = writer_.next(frame_, screen.cells(), screen.rows(), screen.cursor_visible());
        frame_ = std::move(next.frame);
        return std::move(next.bytes);
    }
    std::string from_nothing(const TextConsole& screen, int rows, int columns) const override {
        return writer_.next(Frame::unknown(rows, columns), screen.cells(), screen.rows(), screen.cursor_visible()).bytes;
    }
    std::string hand_over(int rows, int columns) override {
        forget(rows, columns);
        return {};
    }
    void forget(int rows, int columns) override { frame_ = Frame::unknown(rows, columns); }

private:
    FrameWriter writer_;
    Frame frame_;
};

// Text cells over the whole terminal, the scroll region kept on its text rows.
class TextScreenWriter final : public ScreenWriter {
public:
    explicit TextScreenWriter(const TerminalStrings& strings) : writer_(strings), whole_region_(strings.whole_region) {}

    std::string update(const TextConsole& screen) override {
        TextFrameUpdate next = writer_.next(frame_, screen.text_cells(), screen.terminal_rows(),
                                            screen.terminal_columns(), screen.cursor_visible());
        frame_ = std::move(next.frame);
        return std::move(next.bytes);
    }
    std::string from_nothing(const TextConsole& screen, int rows, int columns) const override {
        return writer_.next(TextFrame::unknown(rows, columns), screen.text_cells(), screen.terminal_rows(),
                            screen.terminal_columns(), screen.cursor_visible())
            .bytes;
    }
    // The scroll region goes back to the whole terminal.
    std::string hand_over(int rows, int columns) override {
        std::string bytes = frame_.cleared && whole_region_ ? whole_region_(rows) : std::string();
        forget(rows, columns);
        return bytes;
    }
    void forget(int rows, int columns) override { frame_ = TextFrame::unknown(rows, columns); }

private:
    TextFrameWriter writer_;
    TextFrame frame_;
    std::function<std::string(int rows)> whole_region_;  // may be empty
};

}  // namespace

std::unique_ptr<ScreenWriter> pc_screen_writer(const TerminalStrings& strings) {
    return std::make_unique<PcScreenWriter>(strings);
}

std::unique_ptr<ScreenWriter> text_screen_writer(const TerminalStrings& strings) {
    return std::make_unique<TextScreenWriter>(strings);
}
