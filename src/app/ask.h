// The prompt's key loop: key codes read from the console and fed to the
// prompt until Enter or ESC.
#pragma once

#include <string>

#include "status/prompt.h"

// Shows the prompt and takes keys. True, with the text, after Enter on a
// text that is not empty; false after ESC or Enter on nothing. Either way
// the status row shows its indicators again.
bool ask(PromptKind kind, std::string& text);
