// The command-line rules a Unix shell user expects besides the switches:
// --help and --version, and which words that begin with "/" are paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class EarlyRequest { none, help, version };

// --help or -h, or --version, anywhere among the arguments before "--"; the
// leftmost wins and either wins over everything else.
EarlyRequest early_request(int argc, char** argv);

// The index of the first argument after the first "--" (argc when there is
// none): from there on every word is a file name, never a switch.
int end_of_switches(int argc, char** argv);

// A word that begins with "/" is a path, not a switch, when it holds a second
// "/" or has three or more characters and names something that exists.
bool slash_word_is_path(const char* word);

// The words after the program's name, parted into file names and switches,
// each kept in the order typed. The "--" that ends the switches is neither.
struct CommandWords {
    std::vector<std::string> names;
    std::vector<const char*> switches;
};
// `take_option`, when given, takes the words before the names that are
// options of its own (the pager options), which are then neither.
CommandWords split_words(int argc, char** argv, const std::function<bool(const char*)>& take_option = nullptr);

// `--png OUT.png FILE` before any "--": the picture's name and the one
// other name, the file. `wanted` without `usable` when a word is missing
// or more names are given.
struct PngRequest {
    bool wanted = false;
    bool usable = false;
    std::string picture, file;
};
PngRequest png_request(int argc, char** argv);
extern const char PNG_USAGE[];

// The help text: the usage text, then what the program learnt since.
extern const char HELP_ADDITIONS[];
// "HUEPAGER" and the build's version, with a newline.
extern const char VERSION_LINE[];

// "--baud N" before the "--", taken out of the arguments: N the speed a
// playback starts at. False for a missing N or one that is not a speed
// (BAUD_REFUSAL tells which are).
bool take_baud(int& argc, char** argv, int32_t& baud);
extern const char BAUD_REFUSAL[];
