// -F: whether the input fits the text view's first screen, laid out as the
// view lays it out, and the input printed as it is when it does. A pipe is
// read only until it ends or holds more than that screen.
#pragma once

#include <cstdint>

class InputSpool;

// Whether the file on `fd`, of `size` bytes, takes no more than `rows` screen
// rows at `columns` (wrapped as the text view wraps).
bool fits_one_screen(int fd, int64_t size, int rows, int columns);

// Keeps reading standard input into `spool` (read back through `fd`) until
// it ends or holds more than `rows` rows at `columns`.
void read_one_screen(InputSpool& spool, int fd, int rows, int columns);

// The file's bytes, unchanged, on standard output (through stdio, whose
// errors the caller checks).
void print_file(int fd, int64_t size);
