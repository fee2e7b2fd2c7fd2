/*
 * Runs a program in a tmux server of its own and turns what the pane shows into cells a test can
 * compare. A pane puts its socket and status file in a TempDir, so the directory must outlive the
 * pane. Commands to tmux go through run_command, and captured text goes through parse_capture,
 * which keeps colours and attributes beside each glyph. Because the program draws in its own time,
 * the waits capture again and again until a condition holds or a limit passes. The exit status
 * comes back through a file that the pane's shell writes, which wait_exit polls.
 */
#include "tmux_harness.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/utf8.h"

extern char** environ;

namespace {

constexpr std::chrono::milliseconds POLL_INTERVAL{20};
// One fixed name is enough, since each pane has a server on its own socket.
constexpr const char* SESSION = "e2e";

// The tmux clients, and through the first of them the server and every
// pane, get a UTF-8 locale and no trace of a tmux the tests may run in.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // The prefix TMUX covers TMUX_PANE as well as TMUX. "LANG=" with its equals sign leaves
        // LANGUAGE alone.
        if (entry.rfind("TMUX", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("LANG=C.UTF-8");
    env.push_back("LC_ALL=C.UTF-8");
    return env;
}

// Inside single quotes the shell takes every character as it is except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Decodes one UTF-8 sequence at s[i]; a broken one gives U+FFFD.
char32_t decode_utf8(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // The leading bits give the number of bytes that follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string skips only its first byte, so i still moves
    // forward and the caller's loop ends.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return U'\uFFFD';
    }
    // The shift leaves the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or
    // three more bytes. E2 95 94 gives 2, then 0x15 and 0x14 are shifted in, six bits each:
    // U+2554.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = byte(i + k);
        if ((t & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence without consuming it, so that a character
            // starting there is still decoded.
            i += k;
            return U'\uFFFD';
        }
        c = c << 6 | (t & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

// Applies the parameters from left to right to the pen, which keeps whatever they don't mention.
// Codes not listed here are passed over.
void apply_sgr(const std::vector<int>& params, PaneCell& pen) {
    for (std::size_t k = 0; k < params.size(); ++k) {
        const int p = params[k];
        if (p == 0) {
            pen.fg = pen.bg = DEFAULT_COLOUR;
            pen.bold = pen.underline = pen.reverse = false;
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 4 || p == 24) {
            pen.underline = p == 4;
        } else if (p == 7 || p == 27) {
            pen.reverse = p == 7;
        } else if (p == 22) {
            pen.bold = false;
        } else if (p >= 30 && p <= 37) {
            pen.fg = p - 30;
        } else if (p >= 40 && p <= 47) {
            pen.bg = p - 40;
        } else if (p >= 90 && p <= 97) {
            // The bright colours follow the eight plain ones: 91 becomes 9, where 31 is 1.
            pen.fg = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            pen.bg = p - 100 + 8;
        } else if (p == 39) {
            pen.fg = DEFAULT_COLOUR;
        } else if (p == 49) {
            pen.bg = DEFAULT_COLOUR;
        } else if (p == 38 || p == 48) {
            // An extended colour uses up the parameters after it; without the skip, the 5 and 1 of
            // 38;5;1 would be read as codes of their own and the 1 would turn on bold. An
            // incomplete one sets the default colour.
            int colour = DEFAULT_COLOUR;
            if (k + 2 < params.size() && params[k + 1] == 5) {
                colour = params[k + 2];
                k += 2;
            } else if (k + 4 < params.size() && params[k + 1] == 2) {
                // The flag keeps a 24-bit colour apart from a palette index: red 0, green 0, blue
                // 4 would otherwise equal palette colour 4.
                colour = DIRECT_COLOUR | params[k + 2] << 16 | params[k + 3] << 8 | params[k + 4];
                k += 4;
            }
            (p == 38 ? pen.fg : pen.bg) = colour;
        }
    }
}

}  // namespace

std::string utf8(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += utf8(c);
    return out;
}

// Splits the output of capture-pane into rows of cells. The pen lives outside the rows, so a
// colour set on one row still holds on the next until a sequence changes it. Each code point makes
// one cell, even a character two columns wide, so after such a character the index in the row is
// no longer the pane's column.
PaneScreen parse_capture(const std::string& captured) {
    PaneScreen screen;
    PaneCell pen;
    std::vector<PaneCell> row;
    std::size_t i = 0;
    while (i < captured.size()) {
        const char c = captured[i];
        if (c == '\n') {
            screen.rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else if (c == '\033' && i + 1 < captured.size() && captured[i + 1] == '[') {
            // A control sequence runs to its first byte in 0x40 to 0x7E. Only those ending in m
            // change the pen; others are skipped whole.
            std::size_t j = i + 2;
            while (j < captured.size() && (captured[j] < 0x40 || captured[j] > 0x7E)) ++j;
            if (j < captured.size() && captured[j] == 'm') {
                std::vector<int> params;
                std::string number;
                // Runs up to and including the final m, which closes the last number. An empty
                // number counts as 0, so ESC[m resets the pen, and 01;34 gives 1 and 34.
                for (std::size_t k = i + 2; k <= j; ++k) {
                    if (k == j || captured[k] == ';' || captured[k] == ':') {
                        params.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
                        number.clear();
                    } else {
                        number += captured[k];
                    }
                }
                apply_sgr(params, pen);
            }
            i = j + 1;
        } else if (c == '\033' && i + 1 < captured.size() && captured[i + 1] == ']') {
            // An operating system command, such as a hyperlink, ends with BEL or with ESC and a
            // backslash; the step past it is one byte or two accordingly.
            std::size_t j = i + 2;
            while (j < captured.size() && captured[j] != '\a' &&
                   !(captured[j] == '\033' && j + 1 < captured.size() && captured[j + 1] == '\\'))
                ++j;
            i = j + (j < captured.size() && captured[j] == '\033' ? 2 : 1);
        } else if (c == '\033') {
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            ++i;
        } else {
            PaneCell cell = pen;
            cell.glyph = decode_utf8(captured, i);
            row.push_back(cell);
        }
    }
    // A last row without a line feed still counts, but a closing line feed adds no empty row.
    if (!row.empty()) screen.rows.push_back(std::move(row));
    return screen;
}

std::string PaneScreen::text(int row) const {
    // A row outside the screen reads as empty text, so conditions can ask for a row before it
    // exists.
    if (row < 0 || row >= height()) return "";
    std::string out;
    for (const PaneCell& cell : rows[row]) out += utf8(cell.glyph);
    return out;
}

std::string PaneScreen::trimmed(int row) const {
    std::string s = text(row);
    // On a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

bool PaneScreen::contains(const std::string& utf8_text) const {
    for (int row = 0; row < height(); ++row)
        if (text(row).find(utf8_text) != std::string::npos) return true;
    return false;
}

std::string PaneScreen::dump() const {
    std::ostringstream out;
    for (int row = 0; row < height(); ++row) out << (row < 10 ? " " : "") << row << "|" << trimmed(row) << "\n";
    return out.str();
}

// Runs argv[0], found through PATH and without a shell, and collects its output, errors and
// status. It returns only once both pipes have been closed by everyone who holds them, so a
// descendant that keeps one open keeps the caller waiting.
CommandResult run_command(const std::vector<std::string>& argv) {
    CommandResult result;
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0) return result;
    if (::pipe(err_pipe) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no input to read, the command can't take keys from the terminal the tests run in.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Built at the first call and kept, so later changes to the environment of the tests don't
    // reach the commands.
    static const std::vector<std::string> env_strings = child_environment();
    std::vector<char*> env;
    for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    // The parent must also give up its write ends, or the reads below would never see the end of
    // the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    // Both pipes are read in turn as data comes: a child blocked on a full error pipe would never
    // finish the output that a simple read of one pipe after the other waits for.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buffer[65536];
            ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            // Zero bytes means the pipe has ended, and an error other than an interruption is
            // treated the same way. poll ignores a descriptor of -1, so the closed pipe drops out
            // while the other goes on.
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported the way a shell does it: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The longest path kept is 80 bytes, and "/tmux.sock" brings
    // it to 90.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/huepager-e2e-XXXXXX";
    // Socket paths are limited to about 100 bytes; a long TMPDIR falls back.
    if (pattern.size() > 80) pattern = "/tmp/huepager-e2e-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
}

TempDir::~TempDir() {
    // With an error code, remove_all reports failure instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Returns the full path, ready to pass as an argument. Binary mode keeps the bytes as given, and
// the stream closes on return, so the caller finds the file complete.
std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::unique_ptr<TmuxPane> TmuxPane::program(const TempDir& dir, int width, int height,
                                            const std::vector<std::string>& args, const std::string& term,
                                            const std::vector<std::string>& environment) {
    return program_after(dir, width, height, "", args, term, environment);
}

std::unique_ptr<TmuxPane> TmuxPane::program_reading(const TempDir& dir, int width, int height,
                                                    const std::string& input_command,
                                                    const std::vector<std::string>& args,
                                                    const std::vector<std::string>& environment) {
    // The program is the last part of the pipeline, so $? is its status and not that of the input
    // command.
    return program_after(dir, width, height, input_command + " | ", args, "tmux-256color", environment);
}

std::unique_ptr<TmuxPane> TmuxPane::program_after(const TempDir& dir, int width, int height, const std::string& input,
                                                  const std::vector<std::string>& args, const std::string& term,
                                                  const std::vector<std::string>& environment) {
    const std::string status_file = dir.path() + "/exit-status";
    // The shell catches SIGINT (its children get the default back) so that
    // Ctrl-C reaches the program alone and the shell survives to record the
    // status; then it sleeps to keep the pane and its screen.
    std::string command = "trap : INT; ";
    // Goes in unquoted so that the shell interprets its quotes, redirections and &&. Only the last
    // command before the pipe feeds the program, so a sequence whose whole output is wanted needs
    // parentheses.
    command += input;
    command += shell_quote(HUEPAGER_BINARY);
    for (const std::string& a : args) command.append(" ").append(shell_quote(a));
    // The status is written under another name and then renamed, so wait_exit finds either no file
    // or a whole number, never an empty file.
    command.append("; echo $? > ").append(shell_quote(status_file + ".part"));
    command.append(" && mv ").append(shell_quote(status_file + ".part")).append(" ").append(shell_quote(status_file));
    command.append("; exec sleep 600");
    std::unique_ptr<TmuxPane> pane(new TmuxPane(dir, width, height, command, environment, term));
    pane->status_file_ = status_file;
    return pane;
}

std::unique_ptr<TmuxPane> TmuxPane::shell(const TempDir& dir, int width, int height) {
    return std::unique_ptr<TmuxPane>(new TmuxPane(dir, width, height, "exec bash --norc --noprofile -i",
                                                  {"PS1=$ ", "HISTFILE=/dev/null"}, "tmux-256color"));
}

TmuxPane::TmuxPane(const TempDir& dir, int width, int height, const std::string& command,
                   const std::vector<std::string>& environment, const std::string& term)
    : socket_(dir.path() + "/tmux.sock") {
    // One call carries the whole list, with ";" between tmux commands. The options come before
    // new-session so that the session starts with them. The status line is off because it would
    // take a row from the height asked for.
    std::vector<std::string> args = {"start-server", ";",
                                     "set", "-g", "status", "off", ";",
                                     "set", "-g", "default-terminal", term, ";",
                                     "set", "-g", "default-shell", "/bin/sh", ";",
                                     "new-session", "-d", "-s", SESSION, "-x", std::to_string(width),
                                     "-y", std::to_string(height),
                                     "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8"};
    for (const std::string& e : environment) {
        args.push_back("-e");
        args.push_back(e);
    }
    args.push_back(command);
    tmux(args);
    // Set even when the call above has reported a failure, so that the destructor still tries to
    // stop a server that did start.
    started_ = true;
}

TmuxPane::~TmuxPane() {
    if (started_) tmux({"kill-server"}, false);
}

// Ends the server in the middle of a test. Clearing started_ keeps the destructor from doing it a
// second time.
void TmuxPane::kill_server() {
    if (started_) tmux({"kill-server"}, false);
    started_ = false;
}

std::string TmuxPane::tmux(const std::vector<std::string>& args, bool must_succeed) const {
    // The private socket and the empty configuration keep the user's own tmux server and settings
    // out of the results.
    std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult r = run_command(argv);
    // Records the failure without stopping the test, so the caller carries on with whatever output
    // there was.
    if (must_succeed && r.status != 0) ADD_FAILURE() << "tmux " << args.front() << " failed (" << r.status << "): " << r.err;
    return r.out;
}

// Takes tmux's names for keys, such as "Escape" or "PPage"; a string that names no key is sent as
// its characters.
void TmuxPane::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", SESSION};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l nothing is looked up as a key name: "End" arrives as three letters.
void TmuxPane::type(const std::string& text) { tmux({"send-keys", "-t", SESSION, "-l", text}); }

void TmuxPane::resize(int width, int height) {
    tmux({"resize-window", "-t", SESSION, "-x", std::to_string(width), "-y", std::to_string(height)});
}

// -e keeps the colour sequences that parse_capture reads, and -N keeps the spaces at the ends of
// rows, so their cells can be checked too.
PaneScreen TmuxPane::capture() const { return parse_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", SESSION})); }

std::string TmuxPane::query(const std::string& format) const {
    std::string out = tmux({"display-message", "-p", "-t", SESSION, format});
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

testing::AssertionResult TmuxPane::wait_for(const std::string& what,
                                            const std::function<bool(const PaneScreen&)>& ready,
                                            std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Runs the capture itself rather than through tmux(), so that a failed one comes back as the
    // result of the wait and ends it at once.
    std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", "/dev/null",
                                     "capture-pane", "-p", "-e", "-N", "-t", SESSION};
    for (;;) {
        CommandResult r = run_command(argv);
        if (r.status != 0) return testing::AssertionFailure() << "waiting for " << what << ": capture-pane failed: " << r.err;
        PaneScreen screen = parse_capture(r.out);
        // The condition is tested before the deadline, so even a limit of zero looks at the pane
        // once.
        if (ready(screen)) return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure() << "timed out waiting for " << what << "; the pane shows:\n" << screen.dump();
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

// The counterpart of wait_for: the first capture that doesn't satisfy the condition fails, and
// reaching the end of the span succeeds. The pane is only sampled, so a change that comes and goes
// between two captures passes unseen.
testing::AssertionResult TmuxPane::holds_for(const std::string& what,
                                             const std::function<bool(const PaneScreen&)>& steady,
                                             std::chrono::milliseconds span) const {
    const auto end = std::chrono::steady_clock::now() + span;
    for (;;) {
        const PaneScreen screen = capture();
        if (!steady(screen)) return testing::AssertionFailure() << "no longer " << what << "; the pane shows:\n" << screen.dump();
        if (std::chrono::steady_clock::now() >= end) return testing::AssertionSuccess();
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

// The row must match in full, leading spaces included; only trailing spaces are dropped. Empty
// text also matches a row the screen doesn't have.
testing::AssertionResult TmuxPane::wait_for_row(int row, const std::string& trimmed_text,
                                                std::chrono::milliseconds limit) const {
    return wait_for("row " + std::to_string(row) + " to read \"" + trimmed_text + "\"",
                    [&](const PaneScreen& s) { return s.trimmed(row) == trimmed_text; }, limit);
}

// Looks within single rows, so text that wraps onto the next row isn't found.
testing::AssertionResult TmuxPane::wait_for_text(const std::string& utf8_text, std::chrono::milliseconds limit) const {
    return wait_for("\"" + utf8_text + "\"", [&](const PaneScreen& s) { return s.contains(utf8_text); }, limit);
}

testing::AssertionResult TmuxPane::wait_for_stopped_job(std::chrono::milliseconds limit) const {
    return wait_for(
        "the shell prompt after Stopped",
        [](const PaneScreen& s) {
            // The rows below the prompt are blank, so the search goes up to the last one with
            // text. The prompt "$ " set in shell() reads as "$" once trimmed; asking for it as
            // well as "Stopped" makes sure the shell is ready for the next command.
            int last = s.height() - 1;
            while (last > 0 && s.trimmed(last).empty()) --last;
            return s.contains("Stopped") && s.trimmed(last) == "$";
        },
        limit);
}

testing::AssertionResult TmuxPane::wait_for_query(const std::string& format, const std::string& value,
                                                  std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::string got = query(format);
        if (got == value) return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure() << format << " is \"" << got << "\", not \"" << value << "\"";
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

std::optional<int> TmuxPane::wait_exit(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(status_file_);
        int status = 0;
        // Until the file has been renamed into place the read fails and the loop tries again. A
        // program killed by a signal shows up as 128 plus its number, as the shell's $? has it.
        if (in >> status) return status;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

// Takes the first child of the pane's shell from /proc, or -1 if there is none. With piped input
// that child may be the input command; viewer_pid tells them apart.
int TmuxPane::program_pid() const {
    const std::string shell = query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = -1;
    if (!(children >> pid)) return -1;
    return pid;
}

int viewer_pid(const TmuxPane& pane) {
    const std::string shell = pane.query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    for (int pid; children >> pid;) {
        std::error_code ignored;
        // A child that has forked but not yet started the program still shows the shell here, so a
        // caller may get -1 at first and have to ask again. The link holds a resolved path, which
        // the binary's path must equal exactly.
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) ==
            std::filesystem::path(HUEPAGER_BINARY))
            return pid;
    }
    return -1;
}

// Finds a file by the descriptor the process holds on it, and gives the size of the first one
// under the folder, or -1 if there is none.
long long held_file_size(int pid, const std::string& folder) {
    std::error_code ignored;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
        // The added slash keeps /tmp/a from matching /tmp/ab.
        if (target.rfind(folder + "/", 0) != 0) continue;
        struct stat st;
        // Going through the descriptor's own entry reaches the open file even after its name has
        // been deleted.
        if (::stat(fd.path().c_str(), &st) == 0) return st.st_size;
    }
    return -1;
}
