// The prompt's key loop: key codes taken from the session and fed to the
// prompt until Enter or ESC.
#pragma once

#include <string>

#include "status/prompt.h"

struct Session;

// Shows the prompt and takes keys. True, with the text, after Enter on a
// text that is not empty; false after ESC or Enter on nothing. Either way
// the status row shows its indicators again. `utf8`: the prompt takes
// UTF-8 characters (the text view's find prompt).
bool ask(Session& session, PromptKind kind, std::string& text, bool utf8 = false);
