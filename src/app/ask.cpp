// An extended key arrives as 0 and a scan code; both are taken here, so a
// cursor key typed into the prompt can never pass for a character.
#include "app/ask.h"

#include "app/name_completion.h"
#include "common/settings.h"
#include "console/text_console.h"
#include "status/status_line.h"

bool ask(PromptKind kind, std::string& text) {
    Prompt prompt(kind);
    prompt.draw();
    for (;;) {
        const uint8_t code = console.read_key();
        if (code == 0) {
            console.read_key();
            continue;
        }
        switch (prompt.feed(code)) {
        case PromptStep::typing: break;
        case PromptStep::complete: {
            const std::string completed = complete_name(prompt.text());
            prompt.set_text(completed.c_str(), static_cast<int>(completed.size()));
            break;
        }
        case PromptStep::run:
            status_line->clear_message();
            if (prompt.length() == 0) return false;
            text.assign(prompt.text(), static_cast<std::size_t>(prompt.length()));
            return true;
        case PromptStep::cancel:
            status_line->clear_message();
            return false;
        }
        prompt.draw();
    }
}
