// Tab in the load prompt: the typed name completed from its directory, as
// a shell completes it.
#pragma once

#include <string>

// The longest common beginning of the names in the typed directory (the
// text up to its last "/", else the working directory) that begin with the
// rest of the text; a name that is the only match and a directory gains
// "/". Names beginning with "." match only a text that does too. Without a
// match, or with a directory that cannot be read, the text comes back as
// it was.
std::string complete_name(const std::string& typed);
