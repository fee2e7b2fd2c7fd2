// Start-up of the real binary: arguments in, exact standard output bytes and
// exit status out. The binary runs in a session of its own, so it has no
// controlling terminal unless a case hands it a pseudo-terminal; then the
// terminal must stay untouched by every start-up failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tmux_harness.h"

extern char** environ;

namespace {

const std::string USAGE =
    "HUEPAGER: a fast [ANSI] file viewer.\n"
    "\n"
    "usage: HUEPAGER [/c] [/t] <filename>\n"
    "      /c forces ANSI clrscr ON\n"
    "      /t forces ANSI capability OFF\n"
    "commands:\n"
    "HOME/END goto start/end of text\n"
    "   PGDWN next page\n"
    "    PGUP previous page\n"
    "  UP/DWN scroll one line up/down\n"
    "  LF/RGT scroll one char left/right\n"
    "       A toggle between ansi & plain ascii\n"
    "       C toggle ansi clearscreen on/off\n"
    "     F/N find word/search next\n"
    "       L load another file\n"
    "     ESC exit\n"
    "v 1.12 feb 95\n"
    "\n";

const std::string HELP = USAGE +
    "more switches:\n"
    "      /2 uses only the top 25 rows of a taller terminal (not the text view)\n"
    "      /w starts in the art view\n"
    "      /v starts in the pixel view: the art view drawn pixel for pixel\n"
    "      /u starts in the text view, /l in the line view (the later wins)\n"
    "      /p plays the art as it arrived over a modem (see p)\n"
    "more commands:\n"
    "       W switch between line view and art view\n"
    "       U switch between line view and text view\n"
    "       S the SAUCE record: title, author, group, date, comments\n"
    "       B iCE colours (bright backgrounds) on or off, in the art view\n"
    "       p play the art at a baud rate: Space pauses, + and - change the\n"
    "         speed, End or p shows the last frame, Home plays again\n"
    "       V the pixel view on or off (Kitty graphics, sixel); Z doubles\n"
    "       F find a word, from the line after the top line\n"
    "       N search next: the same word again\n"
    "       L load another file (Tab completes the name)\n"
    "       / find, as F\n"
    "  ? h F1 the keys of the view, on the screen\n"
    "  Ctrl-L redraw the whole screen\n"
    "       q exit, as ESC\n"
    "environment:\n"
    "HUEPAGER holds switches read before the command line, e.g. HUEPAGER=/w\n"
    "which view opens:\n"
    "        PCBoard, binary screens, XBin, Artworx, iCE Draw and TundraDraw\n"
    "        files, and files with a SAUCE record that says they are art,\n"
    "        open in the art view; UTF-8 text with a multi-byte character,\n"
    "        and UTF-8 on standard input, in the text view (the terminal's\n"
    "        whole size), unless it moves the cursor; the rest in the line view\n"
    "packs:\n"
    "        an archive (zip, 7z, rar, lha, tar, cab, iso), or two file names\n"
    "        or more, open a list of the files: Up/Down, PgUp/PgDn, Home/End\n"
    "        choose, Enter opens, F/N find a name; > or . the next file,\n"
    "        < or , the previous one; ESC goes back to the list, q exits\n"
    "standard input:\n"
    "        with no file name, or the name -, a pipe or a file on\n"
    "        standard input is viewed: ls --color=always | huepager\n"
    "as the pager of git and man (git config core.pager huepager,\n"
    "MANPAGER=huepager), in the text view:\n"
    "  -F, --quit-if-one-screen  input that fits one screen is printed\n"
    "  -X, --no-init  the last screen stays on the terminal\n"
    "  -R, -r  accepted (colours always show); F and X in LESS act as -F, -X\n"
    "        MAN_PN names the page on the status row\n"
    "pictures:\n"
    "        --png OUT.png FILE writes FILE's art to OUT.png as the pixel\n"
    "        view draws it: its own font, else the IBM VGA font, exact colours\n"
    "also:\n"
    "  --help, -h  this help\n"
    "   --version  the version\n"
    "    --baud N  the speed p plays at: 300 to 115200, 0 as fast as it goes;\n"
    "              28800 unless given\n"
    "          --  ends the switches: every later word is a file name\n"
    "\n"
    "The manual: man huepager\n";

// The project's version, as CMakeLists.txt sets it.
const std::string VERSION = "HUEPAGER 1.12\n";

const std::string BAUD_REFUSAL =
    "HUEPAGER: --baud takes 0, 300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600 or 115200\n";
const std::string NEEDS_TERMINAL = "HUEPAGER needs a terminal.\n";
std::string cannot_use(const std::string& type) { return "HUEPAGER cannot use the terminal type \"" + type + "\".\n"; }
const std::string TOO_FEW_ROWS = "HUEPAGER needs a terminal of at least 3 rows.\n";

std::string not_found(const std::string& name) { return ">>" + name + " file not found."; }
std::string times(int n, const std::string& s) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}
std::string not_regular(const std::string& name) { return ">>" + name + " is not a regular file."; }

// Generous: a failing start-up answers in milliseconds, even under the
// sanitizers; only a hang reaches it.
constexpr auto DEADLINE = std::chrono::seconds(15);

// Standard input of a run: /dev/null (a device), a regular file of the
// scratch directory, or a pipe that holds `data` and then ends.
enum class Input { null_device, file, pipe };

struct Stdin {
    // Made by a constructor, not as an aggregate: g++ 12 wrongly warns of an
    // uninitialized string in the tables' defaults otherwise.
    Stdin(Input k = Input::null_device, std::string d = {}) : kind(k), data(std::move(d)) {}
    Input kind;
    std::string data;  // the pipe's bytes, or the file's name
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal
    bool timed_out = false;
};

// Runs the binary with these arguments in `cwd`, in a new session. With
// `tty` >= 0 that terminal becomes the controlling one. `environment`
// entries are added to (or replace) the inherited ones. With `unprivileged`,
// a test run as root drops to nobody first.
Outcome run_binary(const std::vector<std::string>& args, const std::string& cwd, int tty = -1,
                   const std::vector<std::string>& environment = {}, const Stdin& input = {},
                   bool unprivileged = false) {
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    const bool drop_root = unprivileged && ::geteuid() == 0;
    std::string binary = HUEPAGER_BINARY;
    if (drop_root) {
        // nobody may not reach the build folder: a copy beside the fixtures.
        binary = cwd + "/huepager-as-nobody";
        std::error_code copy_error;
        std::filesystem::copy_file(HUEPAGER_BINARY, binary, std::filesystem::copy_options::overwrite_existing, copy_error);
        if (copy_error || ::chmod(binary.c_str(), 0755) != 0) ADD_FAILURE() << "cannot copy the binary: " << copy_error.message();
    }
    std::vector<std::string> argv_text{binary};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    // An entry for TERM replaces the default one; "NAME" alone leaves NAME unset.
    std::vector<std::string> env_text;
    bool term_given = false;
    for (const std::string& e : environment) {
        if (e == "TERM" || e.rfind("TERM=", 0) == 0) term_given = true;
        if (e.find('=') != std::string::npos) env_text.push_back(e);
    }
    if (!term_given) env_text.emplace_back("TERM=xterm");
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "HUEPAGER=", 9) != 0 &&
            std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "TERMINFO", 8) != 0)
            env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    Outcome run;
    int out_pipe[2];
    int err_pipe[2];
    int null_fd = -1;
    if (input.kind == Input::pipe) {
        // Small enough for the pipe to hold it all: written before the
        // child starts, then the pipe is closed.
        int in_pipe[2];
        if (::pipe2(in_pipe, O_CLOEXEC) == 0) {
            const bool written = ::write(in_pipe[1], input.data.data(), input.data.size()) ==
                                 static_cast<ssize_t>(input.data.size());
            ::close(in_pipe[1]);
            null_fd = in_pipe[0];
            if (!written) ADD_FAILURE() << "the pipe took too little";
        }
    } else {
        const std::string from = input.kind == Input::file ? cwd + "/" + input.data : "/dev/null";
        null_fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (null_fd < 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot set up the child: " << std::strerror(errno);
        return run;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setsid() < 0) _exit(126);
        if (tty >= 0 && ::ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        if (::chdir(cwd.c_str()) != 0) _exit(126);
        if (::dup2(null_fd, 0) < 0 || ::dup2(out_pipe[1], 1) < 0 || ::dup2(err_pipe[1], 2) < 0) _exit(126);
        if (drop_root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(null_fd);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return run;
    }

    const auto give_up = std::chrono::steady_clock::now() + DEADLINE;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);

    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status)) run.status = 128 + WTERMSIG(wait_status);
    return run;
}

// A directory of its own per test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/huepager-startup-XXXXXX";
        if (::mkdtemp(name) == nullptr) std::abort();
        path_ = name;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// terminfo, terminfo_unreadable: a terminfo database of the test's own
// holding PRIVATE_TYPE, the second one closed to everyone.
enum class Kind { regular, directory, fifo, unreadable, read_only_directory, terminfo, terminfo_unreadable };

// A terminal type that no system database has.
const std::string PRIVATE_TYPE = "huepager-private-test";
const std::string PRIVATE_TYPE_SOURCE =
    PRIVATE_TYPE + "|a terminal type only this test knows,\n"
    "\tam, cols#80, lines#24,\n"
    "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, sgr0=\\E[m,\n"
    "\tcivis=\\E[?25l, cnorm=\\E[?25h,\n";

struct Entry {
    const char* name;  // relative to the scratch directory, made in order
    Kind kind;
};

void make_entry(const std::string& dir, const Entry& entry) {
    const std::string path = dir + "/" + entry.name;
    int rc = 0;
    switch (entry.kind) {
    case Kind::regular:
    case Kind::unreadable: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        rc = fd < 0 ? -1 : static_cast<int>(::write(fd, "hello\n", 6)) - 6;
        if (fd >= 0) ::close(fd);
        if (rc == 0 && entry.kind == Kind::unreadable) rc = ::chmod(path.c_str(), 0) | ::chmod(dir.c_str(), 0755);
        break;
    }
    case Kind::directory: rc = ::mkdir(path.c_str(), 0755); break;
    case Kind::read_only_directory:
        // The scratch directory is opened to others: a root test runs the
        // binary as nobody, which must reach what is in it.
        rc = ::mkdir(path.c_str(), 0555) | ::chmod(dir.c_str(), 0755);
        break;
    case Kind::fifo: rc = ::mkfifo(path.c_str(), 0644); break;
    case Kind::terminfo:
    case Kind::terminfo_unreadable: {
        const std::string source = path + ".src";
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        rc = fd < 0 ? -1
                    : static_cast<int>(::write(fd, PRIVATE_TYPE_SOURCE.data(), PRIVATE_TYPE_SOURCE.size())) -
                          static_cast<int>(PRIVATE_TYPE_SOURCE.size());
        if (fd >= 0) ::close(fd);
        if (rc == 0) rc = ::mkdir(path.c_str(), 0755);
        if (rc == 0) rc = run_command({"tic", "-o", path, source}).status;
        if (rc == 0) rc = ::chmod(dir.c_str(), 0755);
        if (rc == 0 && entry.kind == Kind::terminfo_unreadable) rc = ::chmod(path.c_str(), 0);
        break;
    }
    }
    ASSERT_EQ(rc, 0) << "cannot make " << path << ": " << std::strerror(errno);
}

// "{dir}" in arguments and expected output stands for the scratch
// directory's absolute path.
std::string expand(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

struct StartupCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<Entry> entries;
    std::string expected_out;
    int expected_status;
    Stdin input = {};
    std::vector<std::string> env = {};  // "{dir}" expanded
};

// Permissions do not hold for root: such cases run the binary as nobody.
bool needs_unprivileged(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        if (e.kind == Kind::read_only_directory || e.kind == Kind::unreadable || e.kind == Kind::terminfo_unreadable)
            return true;
    return false;
}

std::string cannot_keep(const std::string& reason) { return "HUEPAGER cannot keep standard input: " + reason + "\n"; }
const Stdin PIPE{Input::pipe, "piped\n"};

const std::string LONG_NAME(300, 'n');

const StartupCase STARTUP_CASES[] = {
    {"NoArguments", {}, {}, USAGE, 0},
    {"OnlySwitches", {"/c", "/T", "/2", "/w", "/W"}, {}, USAGE, 0},
    {"OnlyUnknownOrLongSwitches", {"/", "/x", "/cx", "/2abc"}, {}, USAGE, 0},

    {"MissingFile", {"missing.txt"}, {}, not_found("missing.txt"), 1},
    {"MissingFileWith25Lines", {"/2", "missing.txt"}, {}, not_found("missing.txt"), 1},
    {"MissingFileInTheArtView", {"missing.txt", "/w"}, {}, not_found("missing.txt"), 1},
    {"SwitchesAfterTheName", {"missing.txt", "/c", "/T"}, {}, not_found("missing.txt"), 1},
    {"SwitchesOfEveryShapeAround", {"/cx", "missing.txt", "/2abc", "/", "/x", "/t"}, {}, not_found("missing.txt"), 1},
    {"DashIsAFileName", {"-t"}, {}, not_found("-t"), 1},
    // Two names are a list: it opens on the terminal, which these runs lack.
    {"DashNameBeforeARealFile", {"/t", "-t", "view.txt"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    {"LongNameShownWhole", {LONG_NAME}, {}, not_found(LONG_NAME), 1},
    {"FileNameWithTrailingSlash", {"view.txt/"}, {{"view.txt", Kind::regular}}, not_found("view.txt/"), 1},
    {"UnreadableFile", {"secret.txt"}, {{"secret.txt", Kind::unreadable}}, not_found("secret.txt"), 1},

    // Several names are a list, which needs a terminal as soon as one of them
    // can be viewed; when none can, the leftmost one's refusal ends the run.
    {"LeftmostMissingRightExists", {"a.txt", "b.txt"}, {{"b.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    {"LeftmostExistsRightMissing", {"a.txt", "b.txt"}, {{"a.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    {"NoNameCanBeViewed", {"a.txt", "sub", "b.txt"}, {{"sub", Kind::directory}}, not_found("a.txt"), 1},
    {"NoNameCanBeViewedFirstIsAFolder", {"sub", "a.txt"}, {{"sub", Kind::directory}}, not_regular("sub"), 1},

    {"Directory", {"sub"}, {{"sub", Kind::directory}}, not_regular("sub"), 1},
    {"CurrentDirectory", {"."}, {}, not_regular("."), 1},
    {"Fifo", {"pipe"}, {{"pipe", Kind::fifo}}, not_regular("pipe"), 1},
    {"Device", {"/dev/null"}, {}, not_regular("/dev/null"), 1},

    {"RegularFileWithoutTerminal", {"view.txt"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    // No terminal at all is said so, whatever TERM holds.
    {"NoTerminalAndAnUnusableType", {"view.txt"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1, {}, {"TERM=dumb"}},
    {"NoTerminalAndNoType", {"view.txt"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1, {}, {"TERM"}},
    {"RegularFileAndSwitchesWithoutTerminal", {"/t", "view.txt", "/C", "/2"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    {"RelativePathWithoutTerminal", {"sub/inner.txt"}, {{"sub", Kind::directory}, {"sub/inner.txt", Kind::regular}}, NEEDS_TERMINAL, 1},

    // An absolute path starts with "/" like a switch; its second "/" makes it a path.
    {"AbsolutePathWithoutTerminal", {"{dir}/view.txt"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1},
    {"AbsolutePathMissing", {"/c", "{dir}/missing.txt"}, {}, not_found("{dir}/missing.txt"), 1},
    {"AbsolutePathOfADirectory", {"{dir}"}, {}, not_regular("{dir}"), 1},

    // A word of three or more characters that begins with "/" and names
    // something is a path; one that names nothing stays a switch.
    {"SlashWordThatExists", {"/tmp"}, {}, not_regular("/tmp"), 1},
    {"SlashWordThatExistsAmongSwitches", {"/t", "/dev", "/c"}, {}, not_regular("/dev"), 1},
    // The export needs no terminal; its file is refused as the viewer's is.
    {"PngOfAFile", {"--png", "out.png", "view.txt"}, {{"view.txt", Kind::regular}}, "", 0},
    {"PngWithSwitchesAround", {"/w", "--png", "out.png", "/c", "view.txt"}, {{"view.txt", Kind::regular}}, "", 0},
    {"PngOfAMissingFile", {"--png", "out.png", "missing.txt"}, {}, not_found("missing.txt"), 1},
    {"PngOfAFolder", {"--png", "out.png", "sub"}, {{"sub", Kind::directory}}, not_regular("sub"), 1},
    {"PngWithoutAFile", {"--png", "out.png"}, {}, "usage: huepager --png OUT.png FILE\n", 1},
    {"PngWithTwoFiles", {"--png", "out.png", "a.txt", "b.txt"}, {{"a.txt", Kind::regular}, {"b.txt", Kind::regular}}, "usage: huepager --png OUT.png FILE\n", 1},
    {"PngWithoutAnything", {"--png"}, {}, "usage: huepager --png OUT.png FILE\n", 1},
    {"PngIntoAMissingFolder", {"--png", "no-such-dir/out.png", "view.txt"}, {{"view.txt", Kind::regular}}, "HUEPAGER cannot write no-such-dir/out.png: No such file or directory\n", 1},
    {"SlashWordsThatNameNothing", {"/tmpx", "/cx", "/2abc", "/huepager-nothing-here"}, {}, USAGE, 0},
    {"ShortSlashWordsStaySwitches", {"/c", "/T", "/2", "/w", "missing.txt"}, {}, not_found("missing.txt"), 1},

    // Help and version win over everything else and need no terminal.
    {"Help", {"--help"}, {}, HELP, 0},
    {"HelpShort", {"-h"}, {}, HELP, 0},
    {"HelpWithOtherArguments", {"/t", "view.txt", "--help", "missing.txt"}, {{"view.txt", Kind::regular}}, HELP, 0},
    {"HelpAfterAMissingFile", {"missing.txt", "-h"}, {}, HELP, 0},
    {"Version", {"--version"}, {}, VERSION, 0},
    {"VersionWithOtherArguments", {"/2", "view.txt", "--version"}, {{"view.txt", Kind::regular}}, VERSION, 0},
    {"LeftmostOfHelpAndVersion", {"--version", "--help"}, {}, VERSION, 0},
    {"OnlyExactHelpWords", {"--helpme"}, {}, not_found("--helpme"), 1},

    // --baud takes a speed of the list, checked before the file or the terminal.
    {"BaudNotASpeed", {"--baud", "2400x", "view.txt"}, {{"view.txt", Kind::regular}}, BAUD_REFUSAL, 1},
    {"BaudOffTheList", {"view.txt", "--baud", "4800"}, {{"view.txt", Kind::regular}}, BAUD_REFUSAL, 1},
    {"BaudWithoutANumber", {"view.txt", "--baud"}, {{"view.txt", Kind::regular}}, BAUD_REFUSAL, 1},
    {"BaudNegative", {"--baud", "-300", "view.txt"}, {{"view.txt", Kind::regular}}, BAUD_REFUSAL, 1},
    {"BaudOfTheListThenTheFile", {"--baud", "300", "missing.txt"}, {}, not_found("missing.txt"), 1},
    {"BaudMaxThenTheFile", {"missing.txt", "--baud", "0"}, {}, not_found("missing.txt"), 1},
    {"BaudAfterTheEndOfSwitchesIsAName", {"--", "--baud"}, {}, not_found("--baud"), 1},
    {"HelpWinsOverABadBaud", {"--baud", "7", "--help"}, {}, HELP, 0},

    // Standard input: a pipe or a regular file is viewed (so a terminal is
    // needed); a device or a directory is not, and gets the usage text.
    {"PipeOnStdin", {}, {}, NEEDS_TERMINAL, 1, PIPE},
    {"PipeOnStdinWithSwitches", {"/t", "/c"}, {}, NEEDS_TERMINAL, 1, PIPE},
    {"DashReadsThePipe", {"-"}, {}, NEEDS_TERMINAL, 1, PIPE},
    {"EmptyPipeOnStdin", {}, {}, NEEDS_TERMINAL, 1, {Input::pipe, ""}},
    {"RegularFileOnStdin", {}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1, {Input::file, "view.txt"}},
    {"DashReadsTheRegularFile", {"/2", "-"}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1, {Input::file, "view.txt"}},
    {"DirectoryOnStdin", {}, {{"sub", Kind::directory}}, USAGE, 0, {Input::file, "sub"}},
    {"DashWithADeviceOnStdin", {"-"}, {}, USAGE, 0},
    {"FileNameWinsOverThePipe", {"missing.txt"}, {}, not_found("missing.txt"), 1, PIPE},
    {"HelpWinsOverThePipe", {"--help"}, {}, HELP, 0, PIPE},
    {"DashAfterAFileName", {"missing.txt", "-"}, {}, not_found("missing.txt"), 1, PIPE},
    // The temporary file cannot be made: the reason, before any terminal is touched.
    {"TmpdirNotADirectory", {}, {}, cannot_keep("/dev/null: Not a directory"), 1, PIPE, {"TMPDIR=/dev/null"}},
    {"TmpdirMissing", {"-"}, {}, cannot_keep("{dir}/none: No such file or directory"), 1, PIPE, {"TMPDIR={dir}/none"}},
    {"TmpdirReadOnly", {}, {{"ro", Kind::read_only_directory}}, cannot_keep("{dir}/ro: Permission denied"), 1, PIPE,
     {"TMPDIR={dir}/ro"}},
    {"TmpdirNotNeededForAFile", {}, {{"view.txt", Kind::regular}}, NEEDS_TERMINAL, 1, {Input::file, "view.txt"},
     {"TMPDIR=/dev/null"}},
};

// Test names stay readable in ctest.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.label; }

class Startup : public testing::TestWithParam<StartupCase> {};

TEST_P(Startup, OutputAndStatus) {
    const StartupCase& c = GetParam();
    ScratchDir dir;
    for (const Entry& e : c.entries) ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), e));
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a, dir.path()));

    std::vector<std::string> env;
    for (const std::string& e : c.env) env.push_back(expand(e, dir.path()));

    const Outcome run = run_binary(args, dir.path(), -1, env, c.input, needs_unprivileged(c.entries));
    ASSERT_FALSE(run.timed_out) << "the program hung";
    EXPECT_EQ(run.out, expand(c.expected_out, dir.path()));
    EXPECT_EQ(run.status, c.expected_status);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, Startup, testing::ValuesIn(STARTUP_CASES),
                         [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.label); });

// HUEPAGER holds switches; a file name never comes from it.
TEST(Startup, SwitchesFromTheEnvironment) {
    struct Case {
        const char* name;
        std::string value;
        std::vector<std::string> args;
        std::string expected_out;
        int expected_status;
    } cases[] = {
        {"a word that is no switch is not a file name", "missing.txt", {}, USAGE, 0},
        {"switches only", " /w\t/c  /2 ", {}, USAGE, 0},
        {"with a missing file", "/w", {"missing.txt"}, not_found("missing.txt"), 1},
        {"with a file and no terminal", "/w view.txt", {"view.txt"}, NEEDS_TERMINAL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), {"view.txt", Kind::regular}));
        const Outcome run = run_binary(c.args, dir.path(), -1, {"HUEPAGER=" + c.value});
        ASSERT_FALSE(run.timed_out) << "the program hung";
        EXPECT_EQ(run.out, c.expected_out);
        EXPECT_EQ(run.status, c.expected_status);
    }
}

#ifdef HUEPAGER_FAILING_ALLOCATION
// Memory that is not there, for the page index (13000 entries of 8 bytes)
// or for the file's read buffer (64 KiB): the same message and status
// either way, never an empty view. A size nothing asks for changes nothing.
TEST(StartupMemory, MissingMemoryIsReportedNeverShownAsAnEmptyFile) {
    struct Case {
        const char* what;
        const char* size;
        std::string out;
    } cases[] = {
        {"the page index", "104000", "Not enuff memory to allocate index...\n"},
        {"the read buffer", "65536", "Not enuff memory to allocate index...\n"},
        {"nothing", "12345", NEEDS_TERMINAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), {"view.txt", Kind::regular}));
        const Outcome run = run_binary({"view.txt"}, dir.path(), -1,
                                       {std::string("LD_PRELOAD=") + HUEPAGER_FAILING_ALLOCATION,
                                        std::string("HUEPAGER_FAIL_ALLOCATION=") + c.size});
        ASSERT_FALSE(run.timed_out) << "the program hung";
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "");
    }
}
#endif

// A pseudo-terminal of a given size; the test keeps the master side to see
// whether the program wrote anything to the terminal.
class PseudoTerminal {
public:
    PseudoTerminal(unsigned short rows, unsigned short columns) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name == nullptr) return;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) return;
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        if (::ioctl(slave_, TIOCSWINSZ, &size) != 0) {
            ::close(slave_);
            slave_ = -1;
        }
    }
    ~PseudoTerminal() {
        close_slave();
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    // Bytes as if typed at the terminal.
    void send(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE() << "cannot type";
    }
    int slave() const { return slave_; }

    // Everything written to the terminal, once no one holds it any more:
    // with the slave side closed the master reads what is left, then EIO.
    std::string written() {
        close_slave();
        std::string bytes;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

private:
    void close_slave() {
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }
    int master_ = -1;
    int slave_ = -1;
};

struct TerminalCase {
    const char* label;
    unsigned short rows;
    std::vector<std::string> args;
    std::vector<Entry> entries;
    std::string expected_out;
    int expected_status;
    Stdin input = {};
    std::vector<std::string> env = {};
};

// Every start-up failure leaves the terminal as it was: not one byte.
const TerminalCase TERMINAL_CASES[] = {
    {"TwoRows", 2, {"view.txt"}, {{"view.txt", Kind::regular}}, TOO_FEW_ROWS, 1},
    {"OneRow", 1, {"/t", "view.txt"}, {{"view.txt", Kind::regular}}, TOO_FEW_ROWS, 1},
    {"TwoRowsMissingFile", 2, {"missing.txt"}, {}, not_found("missing.txt"), 1},
    {"UsageOnATerminal", 24, {"/2"}, {}, USAGE, 0},
    {"MissingFileOnATerminal", 24, {"/2", "missing.txt"}, {}, not_found("missing.txt"), 1},
    {"DirectoryOnATerminal", 50, {"sub"}, {{"sub", Kind::directory}}, not_regular("sub"), 1},
    {"HelpOnATerminal", 24, {"view.txt", "--help"}, {{"view.txt", Kind::regular}}, HELP, 0},
    {"BaudRefusedOnATerminal", 24, {"view.txt", "--baud", "5"}, {{"view.txt", Kind::regular}}, BAUD_REFUSAL, 1},
    {"VersionOnATinyTerminal", 2, {"view.txt", "--version"}, {{"view.txt", Kind::regular}}, VERSION, 0},
    {"UsageWithADeviceOnStdin", 24, {"-"}, {}, USAGE, 0},
    {"PipeThatCannotBeKept", 24, {}, {}, cannot_keep("/dev/null: Not a directory"), 1, PIPE, {"TMPDIR=/dev/null"}},
    {"PipeOnTwoRows", 2, {}, {}, TOO_FEW_ROWS, 1, PIPE},

    // A terminal whose type cannot be used is named; the name is made safe
    // and cut to 40 characters.
    {"TermUnset", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use(""), 1, {}, {"TERM"}},
    {"TermEmpty", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use(""), 1, {}, {"TERM="}},
    {"TermUnknown", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use("huepager-no-such-type"), 1, {},
     {"TERM=huepager-no-such-type"}},
    {"TermDumb", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use("dumb"), 1, {}, {"TERM=dumb"}},
    {"TermOf5000Characters", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use(std::string(40, 't')), 1, {},
     {"TERM=" + std::string(5000, 't')}},
    // An ESC, a BEL and a C1 control in UTF-8 (U+009B) each show as one "?".
    {"TermWithControlBytes", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use("x?]2;OWNED??[2J?"), 1,
     {}, {"TERM=x\033]2;OWNED\007\033[2J\xC2\x9B"}},
    // The 40 are characters, not bytes; an invalid byte's "?" is one.
    {"TermCutByCharacters", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use(times(40, "\xC3\xA9")), 1,
     {}, {"TERM=" + times(50, "\xC3\xA9")}},
    {"TermWithInvalidUtf8", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use("???" + std::string(37, 'z')), 1,
     {}, {"TERM=\xE0\x82\x9B" + std::string(50, 'z')}},
    {"TermUnknownFromAPipe", 24, {}, {}, cannot_use("huepager-no-such-type"), 1, PIPE, {"TERM=huepager-no-such-type"}},
    // The type exists only in a database of the test's own, which cannot be
    // opened: the one named is missing, and the others lack the type.
    {"TerminfoDatabaseMissing", 24, {"view.txt"}, {{"view.txt", Kind::regular}}, cannot_use(PRIVATE_TYPE), 1, {},
     {"TERM=" + PRIVATE_TYPE, "TERMINFO={dir}/missing"}},
    {"TerminfoDatabaseUnreadable", 24, {"view.txt"}, {{"view.txt", Kind::regular}, {"db", Kind::terminfo_unreadable}},
     cannot_use(PRIVATE_TYPE), 1, {}, {"TERM=" + PRIVATE_TYPE, "TERMINFO={dir}/db"}},
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.label; }

class StartupOnTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(StartupOnTerminal, OutputStatusAndUntouchedTerminal) {
    const TerminalCase& c = GetParam();
    ScratchDir dir;
    for (const Entry& e : c.entries) ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), e));
    PseudoTerminal tty(c.rows, 80);
    ASSERT_TRUE(tty.ok()) << "no pseudo-terminal: " << std::strerror(errno);

    std::vector<std::string> env;
    for (const std::string& e : c.env) env.push_back(expand(e, dir.path()));
    const Outcome run = run_binary(c.args, dir.path(), tty.slave(), env, c.input, needs_unprivileged(c.entries));
    ASSERT_FALSE(run.timed_out) << "the program hung";
    EXPECT_EQ(run.out, c.expected_out);
    EXPECT_EQ(run.status, c.expected_status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(tty.written(), "") << "the terminal was touched";
}

INSTANTIATE_TEST_SUITE_P(Table, StartupOnTerminal, testing::ValuesIn(TERMINAL_CASES),
                         [](const testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.label); });

// The private database works where it can be read: the refusals above come
// from the database, not from the entry.
TEST(StartupOnTerminal, PrivateTerminfoDatabaseThatCanBeRead) {
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), {"view.txt", Kind::regular}));
    ASSERT_NO_FATAL_FAILURE(make_entry(dir.path(), {"db", Kind::terminfo}));
    PseudoTerminal tty(24, 80);
    ASSERT_TRUE(tty.ok()) << "no pseudo-terminal: " << std::strerror(errno);
    tty.send("\033");  // waiting when the view asks for a key: it ends the view
    const Outcome run = run_binary({"view.txt"}, dir.path(), tty.slave(),
                                   {"TERM=" + PRIVATE_TYPE, "TERMINFO=" + dir.path() + "/db"});
    ASSERT_FALSE(run.timed_out) << "the program hung";
    EXPECT_EQ(run.out, "Thank you for using HUEPAGER.\nv 1.12 feb 95\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
