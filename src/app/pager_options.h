// The options a program that pages through this one hands it: -F, -X, -R
// and -r on the command line, and F and X among the options of $LESS, which
// git and man set for their pager. $LESS is read as less reads it, only far
// enough to tell its F and X from the letters inside other options' values.
#pragma once

struct PagerOptions {
    bool quit_if_one_screen = false;  // -F: input that fits one screen is printed
    bool no_init = false;             // -X: the text view stays on the terminal's own screen
};

// Whether `word` is one of the command line's pager options (-F,
// --quit-if-one-screen, -X, --no-init, -R, -r); the first two pairs are
// set in `options`, -R and -r change nothing (colours always show).
bool take_pager_option(const char* word, PagerOptions& options);

// The F and X of a $LESS value set in `options` ("-+F" turns F off again);
// every other option is passed over with its value.
void read_less_options(const char* value, PagerOptions& options);
