// The columns a character takes on the terminal, as the C library's wcwidth
// answers in a UTF-8 locale. The answers are asked once per block of 256
// code points, on first use, so the C library's tables stay the one source
// and a lookup costs one load.
#pragma once

// 2 for East Asian wide and fullwidth, 0 for combining marks and zero-width
// characters, 1 otherwise; -1 for what the C library calls not printable
// (controls, C1 controls, unassigned code points, noncharacters).
int char_width(char32_t ch);

// False when no UTF-8 locale could be opened (neither C.UTF-8 nor the
// user's own): then every printable-looking scalar from U+00A0 up counts
// as 1 column, so wide and combining characters misalign but nothing from
// the file reaches the terminal unshown.
bool char_widths_known();
