// Help, version and the path rule, kept apart from the switch walk: they
// look at every argument before the walk and never change a setting.
// The version is the build's one version number (CMake's project version).
#include "app/command_line.h"

#include "app/playback.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#ifndef HUEPAGER_VERSION
#error "HUEPAGER_VERSION comes from the build"
#endif

// Holds the program's fixed texts and the functions that sort its arguments before the switches
// take effect. The parsing functions work on the same argv and use end_of_switches to find where
// plain file names begin, so a word after "--" is never read as an option. take_baud is the one
// that changes argv and argc; it has to run before split_words and png_request, which would
// otherwise count "--baud" and its number as file names. png_request removes its own two words
// from a copy and leaves the rest to split_words, which asks slash_word_is_path about words that
// begin with "/".
const char HELP_ADDITIONS[] =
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

// The speeds are spelled out by hand here, while take_baud asks is_play_speed, so a change to the
// speeds has to be made in both places.
const char BAUD_REFUSAL[] =
    "HUEPAGER: --baud takes 0, 300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600 or 115200\n";

// Adjacent literals are joined at compile time, so HUEPAGER_VERSION must be defined as a quoted
// string.
const char VERSION_LINE[] = "HUEPAGER " HUEPAGER_VERSION "\n";

int end_of_switches(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) return i + 1;
    // A "--" as the last word gives argc as well; split_words tells the two cases apart by looking
    // at the word itself.
    return argc;
}

EarlyRequest early_request(int argc, char** argv) {
    const int names_from = end_of_switches(argc, argv);
    for (int i = 1; i < names_from; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return EarlyRequest::help;
        if (std::strcmp(argv[i], "--version") == 0) return EarlyRequest::version;
    }
    return EarlyRequest::none;
}

bool take_baud(int& argc, char** argv, int32_t& baud) {
    int names_from = end_of_switches(argc, argv);
    for (int i = 1; i < names_from; ++i) {
        if (std::strcmp(argv[i], "--baud") != 0) continue;
        // The number must also stand before the names, so "--baud" as the last word is refused.
        if (i + 1 >= names_from) return false;
        const char* word = argv[i + 1];
        char* end = nullptr;
        const long value = std::strtol(word, &end, 10);
        // Refuses an empty word, trailing characters as in "9600x", and values out of range.
        // strtol returns its limit on overflow, which the range test catches, and that test comes
        // before the cast to int so the cast cannot change the value.
        if (end == word || *end != '\0' || value < 0 || value > 115200 || !is_play_speed(static_cast<int>(value)))
            return false;
        // A repeated --baud overwrites the earlier one, so the last wins; with no --baud the
        // caller's value stays as it was.
        baud = static_cast<int32_t>(value);
        // The two words go: neither is a file name.
        for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
        // The shift above also moved the null that ends argv. With "huepager --baud 9600 a.ans",
        // argc goes from 4 to 2, argv[1] is a.ans and argv[2] is null.
        argc -= 2;
        names_from -= 2;
        // The next unread word now sits at index i, so the loop's step must land on it again.
        --i;
    }
    return true;
}

const char PNG_USAGE[] = "usage: huepager --png OUT.png FILE\n";

PngRequest png_request(int argc, char** argv) {
    PngRequest request;
    const int names_from = end_of_switches(argc, argv);
    // Zero can mean "not found" because argv[0] is the program's name.
    int at = 0;
    for (int i = 1; i < names_from && at == 0; ++i)
        if (std::strcmp(argv[i], "--png") == 0) at = i;
    if (at == 0) return request;
    request.wanted = true;
    if (at + 1 >= names_from) return request;
    request.picture = argv[at + 1];
    // The other words as the command line would take them: switches are
    // passed over, one name is the file.
    std::vector<char*> rest;
    // Starts at 0 to keep the program's name, since split_words skips the first word. For
    // "huepager --png o.png /w a.ans" the rest is "huepager /w a.ans", which gives one switch and
    // the file a.ans.
    for (int i = 0; i < argc; ++i)
        if (i != at && i != at + 1) rest.push_back(argv[i]);
    const CommandWords words = split_words(static_cast<int>(rest.size()), rest.data());
    if (words.names.size() != 1) return request;
    request.file = words.names.front();
    request.usable = true;
    return request;
}

// Expects a word that begins with "/", as split_words checks first. A two-character word such as
// "/w" stays a switch even if a file of that name exists; a longer one such as "/tmp" is looked up
// on disk.
bool slash_word_is_path(const char* word) {
    if (std::strchr(word + 1, '/') != nullptr) return true;
    struct stat st;
    return std::strlen(word) >= 3 && ::stat(word, &st) == 0;
}

// One pass from the left, appending: the lists of a hundred thousand names
// cost no more than reading them.
CommandWords split_words(int argc, char** argv, const std::function<bool(const char*)>& take_option) {
    CommandWords words;
    const int names_from = end_of_switches(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Drops only the first "--"; a later one is a file name.
        if (i == names_from - 1 && std::strcmp(arg, "--") == 0) continue;
        // Asked before the path test, so a word the callback takes reaches neither list.
        if (i < names_from && take_option && take_option(arg)) continue;
        if (i >= names_from || arg[0] != '/' || slash_word_is_path(arg)) {
            words.names.emplace_back(arg);
        } else {
            // Switches are kept as pointers into argv, unlike the copied names, so the argument
            // strings must outlive the result.
            words.switches.push_back(arg);
        }
    }
    return words;
}
