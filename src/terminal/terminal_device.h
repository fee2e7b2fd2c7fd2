// Which terminal the view uses: the controlling terminal, or, for a process
// that has none (su -c, setsid), a terminal it was handed on standard
// error, standard output or standard input, tried in that order, as less does.
#pragma once

// A descriptor of its own (close-on-exec) open for reading and writing on
// that terminal, or -1 when there is none.
int open_terminal_device();
