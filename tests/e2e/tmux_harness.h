// Whole-program runs of the real binary in a tmux pane. Each pane gets a
// tmux server of its own on a socket inside a private temporary folder, so
// tests can run in parallel; the screen is read back with capture-pane and
// parsed into cells (glyph and colours), and every wait is a poll with a
// timeout, never a fixed sleep.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A colour as tmux reports it: -1 is the terminal's default, 0 to 255 a
// palette entry, DIRECT_COLOUR | 0xRRGGBB a direct colour.
constexpr int DEFAULT_COLOUR = -1;
constexpr int DIRECT_COLOUR = 0x1000000;

struct PaneCell {
    char32_t glyph = U' ';
    int fg = DEFAULT_COLOUR;
    int bg = DEFAULT_COLOUR;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

struct PaneScreen {
    std::vector<std::vector<PaneCell>> rows;

    int height() const { return static_cast<int>(rows.size()); }
    // The row's glyphs as UTF-8; an absent row is empty.
    std::string text(int row) const;
    // The same with trailing blanks cut.
    std::string trimmed(int row) const;
    bool contains(const std::string& utf8) const;
    // The whole screen as text, one line per row, for failure messages.
    std::string dump() const;
};

// Whether a cell looks as wanted to a person at the terminal: the glyph,
// and the colours it shows (a blank shows no foreground, a full block no
// background).
inline bool looks_as(const PaneCell& got, char32_t glyph, int fg, int bg) {
    return got.glyph == glyph && (glyph == U' ' || got.fg == fg) && (glyph == U'\u2588' || got.bg == bg);
}

// Parses `capture-pane -p -e` output: SGR state carries from cell to cell
// and from line to line, as tmux only sends changes.
PaneScreen parse_capture(const std::string& captured);

std::string utf8(char32_t c);
std::string utf8(const std::u32string& s);

// How long a wait may take before the test fails. Generous: under the
// sanitizers the binary is several times slower, and a passing test only
// waits as long as the screen takes.
constexpr std::chrono::milliseconds WAIT_LIMIT{15000};

// A private folder for fixtures and the tmux socket; removed whole.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file of these bytes into the folder and gives its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

class TmuxPane {
public:
    // The binary with these arguments, straight in a pane of width x height.
    // Its exit status lands in a file of the folder; the pane then stays
    // open (a plain shell sleep) so the restored screen can be read.
    // `term` is the pane's TERM; `environment` entries ("NAME=value") are
    // added to the program's environment.
    static std::unique_ptr<TmuxPane> program(const TempDir& dir, int width, int height,
                                             const std::vector<std::string>& args,
                                             const std::string& term = "tmux-256color",
                                             const std::vector<std::string>& environment = {});
    // The same with standard input from a shell command through a pipe:
    // `input_command | huepager args` as written, whose status is the program's.
    static std::unique_ptr<TmuxPane> program_reading(const TempDir& dir, int width, int height,
                                                     const std::string& input_command,
                                                     const std::vector<std::string>& args,
                                                     const std::vector<std::string>& environment = {});
    // The same with `before` on the pane's command line ahead of the binary
    // ("trap '' HUP; ", "cmd | ").
    static std::unique_ptr<TmuxPane> program_after(const TempDir& dir, int width, int height, const std::string& before,
                                                   const std::vector<std::string>& args, const std::string& term,
                                                   const std::vector<std::string>& environment);
    // An interactive bash with the prompt "$ ", for job control.
    static std::unique_ptr<TmuxPane> shell(const TempDir& dir, int width, int height);

    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Key names as tmux spells them: "Escape", "NPage", "Down", "C-c", "A".
    void keys(const std::vector<std::string>& names);
    // Text typed as it is, no key names.
    void type(const std::string& text);
    void resize(int width, int height);

    PaneScreen capture() const;
    // A tmux format string expanded for the pane, e.g. "#{alternate_on}".
    std::string query(const std::string& format) const;

    // Polls the screen every 20 ms until `ready` holds; on timeout the
    // failure carries `what` and the last screen.
    testing::AssertionResult wait_for(const std::string& what,
                                      const std::function<bool(const PaneScreen&)>& ready,
                                      std::chrono::milliseconds limit = WAIT_LIMIT) const;
    // The other way round, for what must not happen: `steady` holds at every
    // poll for `span`, or the failure carries `what` and the screen.
    testing::AssertionResult holds_for(const std::string& what, const std::function<bool(const PaneScreen&)>& steady,
                                       std::chrono::milliseconds span) const;
    testing::AssertionResult wait_for_row(int row, const std::string& trimmed_text,
                                          std::chrono::milliseconds limit = WAIT_LIMIT) const;
    testing::AssertionResult wait_for_text(const std::string& utf8_text,
                                           std::chrono::milliseconds limit = WAIT_LIMIT) const;
    // A shell() pane after Ctrl-Z: the job reported stopped and the prompt
    // back on the last row that holds anything.
    testing::AssertionResult wait_for_stopped_job(std::chrono::milliseconds limit = WAIT_LIMIT) const;
    testing::AssertionResult wait_for_query(const std::string& format, const std::string& value,
                                            std::chrono::milliseconds limit = WAIT_LIMIT) const;

    // The exit status of a program() pane, once it has ended; nullopt if it
    // has not ended within the limit.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = WAIT_LIMIT) const;
    // The process id of the binary in a program() pane (the pane's shell
    // has it as its only child); -1 if there is none.
    int program_pid() const;

    // Ends the tmux server now: every pane's terminal goes away.
    void kill_server();

private:
    TmuxPane(const TempDir& dir, int width, int height, const std::string& command,
             const std::vector<std::string>& environment, const std::string& term);
    std::string tmux(const std::vector<std::string>& args, bool must_succeed = true) const;

    std::string socket_;
    std::string status_file_;
    bool started_ = false;
};

// The binary among the pane shell's children (a pipeline has two); -1 if
// it is not there.
int viewer_pid(const TmuxPane& pane);
// The size of the file process `pid` holds open in `folder`, or -1 when it
// holds none there.
long long held_file_size(int pid, const std::string& folder);

// Runs a command and gives its exit status and what it printed.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
CommandResult run_command(const std::vector<std::string>& argv);
