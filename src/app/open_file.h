// The rules for a file name, one set for start-up and for loading another
// file while viewing: what may be opened, what the status row calls it, and
// the two refusals, worded the same in both places.
#pragma once

#include <string>

class LineStream;

// no_memory: the stream's read buffer could not be had.
enum class OpenResult { opened, not_found, not_regular, no_memory };

inline constexpr const char NOT_FOUND_FORMAT[] = ">>%s file not found.";
inline constexpr const char NOT_REGULAR_FORMAT[] = ">>%s is not a regular file.";
// Memory that is not there, for the index or for the read buffer alike.
inline constexpr const char NO_MEMORY_TEXT[] = "Not enuff memory to allocate index...";

// Opens the named regular file into `stream`, which keeps whatever it held
// unless the result is `opened`.
OpenResult open_file(const std::string& name, LineStream& stream);

// The tail behind the last "/" or "\".
const char* display_name(const std::string& name);
