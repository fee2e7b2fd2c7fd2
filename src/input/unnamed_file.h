// A temporary file without a name, in $TMPDIR (or /tmp): piped standard
// input and the members of an archive are kept in one, so nothing is left
// behind however the program ends. One way of making it for both.
#pragma once

#include <string>

// $TMPDIR when it is set and not empty, else /tmp.
std::string temporary_directory();

// A descriptor open for reading and writing on a new file in `directory`
// that no name reaches; -1 with errno set when it cannot be made.
int open_unnamed_file(const std::string& directory);
