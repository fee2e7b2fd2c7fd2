// Standard output of start-up: the few lines the program prints there.
// A file name reaches a terminal only as plain text, and a write that
// failed (a full disk, a closed descriptor) is reported, never lost.
#pragma once

#include <string>

// The name with every control byte (below 32, 127, and the C1 controls,
// as lone bytes or as UTF-8) and every byte of invalid UTF-8 (overlong,
// a surrogate, past U+10FFFF, cut short) shown as "?"; other UTF-8 stays.
std::string without_controls(const std::string& name);

// The name as it may be printed on standard output: made safe when that
// is a terminal, byte for byte when it is a pipe or a file.
std::string name_for_output(const std::string& name);

// Flushes standard output. If anything written there was lost, says so on
// standard error and gives 1; else gives `status`.
int checked_output_status(int status);
