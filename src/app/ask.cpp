// An extended key arrives as 0 and a scan code; both are taken here, so a
// cursor key typed into the prompt can never pass for a character.
#include "app/ask.h"

#include "app/name_completion.h"
#include "app/session.h"
#include "common/key_codes.h"

bool ask(Session& session, PromptKind kind, std::string& text, bool utf8) {
    Prompt prompt(kind, utf8);
    prompt.draw(session.status);
    for (;;) {
        const uint8_t code = session.read_code();
        if (code == key_code::extended) {
            session.read_code();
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
            session.status.clear_message();
            if (prompt.length() == 0) return false;
            text.assign(prompt.text(), static_cast<std::size_t>(prompt.length()));
            return true;
        case PromptStep::cancel:
            session.status.clear_message();
            return false;
        }
        prompt.draw(session.status);
    }
}
