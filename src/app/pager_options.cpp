// $LESS is one string of option clusters ("FRX", "-FRX", "-iR -X"). A value
// that is a number (b, h, j, x, y, z, #) is the digits after the letter; a
// string value (k, o, O, p, P, t, T, D, ", and a "+" command) runs to a "$"
// or the end of the whole string, blanks and all: man-db's prompt
// ("-ix8RmPm Manual page Xorg(1) ...$") holds no option, whatever its words.
#include "app/pager_options.h"

#include <cctype>
#include <cstring>

namespace {

enum class Value { none, number, string, quit_if_one_screen, no_init };

Value value_of_letter(char c) {
    if (c != '\0' && std::strchr("bhjxyz#", c) != nullptr) return Value::number;
    if (c != '\0' && std::strchr("koOpPtTD\"", c) != nullptr) return Value::string;
    if (c == 'F') return Value::quit_if_one_screen;
    if (c == 'X') return Value::no_init;
    return Value::none;
}

// The long names whose value would otherwise be read as options, those of
// F and X, and the others that share their first letters, so that a name
// cut short means what it means to less only when it is not ambiguous.
struct LongName {
    const char* name;
    Value value;
};
constexpr LongName LONG_NAMES[] = {
    {"quit-if-one-screen", Value::quit_if_one_screen}, {"no-init", Value::no_init},
    {"quit-at-eof", Value::none}, {"quit-on-intr", Value::none}, {"quiet", Value::none},
    {"no-keypad", Value::none}, {"no-lessopen", Value::none}, {"no-histdups", Value::none},
    {"no-vbell", Value::none},
    {"buffers", Value::number}, {"max-back-scroll", Value::number}, {"jump-target", Value::number},
    {"tabs", Value::number}, {"max-forw-scroll", Value::number}, {"window", Value::number},
    {"shift", Value::number}, {"header", Value::number}, {"line-num-width", Value::number},
    {"status-col-width", Value::number}, {"wheel-lines", Value::number},
    {"lesskey-file", Value::string}, {"log-file", Value::string}, {"pattern", Value::string},
    {"prompt", Value::string}, {"tag", Value::string}, {"tag-file", Value::string},
    {"color", Value::string}, {"quotes", Value::string}, {"rscroll", Value::string},
    {"lesskey-src", Value::string}, {"intr", Value::string},
};

bool starts_without_case(const char* name, const char* typed, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k)
        if (name[k] == '\0' || std::tolower(static_cast<unsigned char>(name[k])) !=
                                   std::tolower(static_cast<unsigned char>(typed[k])))
            return false;
    return true;
}

// The name in full, or a beginning that only one name has.
Value value_of_long_name(const char* typed, std::size_t length) {
    const LongName* found = nullptr;
    for (const LongName& n : LONG_NAMES) {
        if (!starts_without_case(n.name, typed, length)) continue;
        if (n.name[length] == '\0') return n.value;
        if (found != nullptr) return Value::none;
        found = &n;
    }
    return found != nullptr && length > 0 ? found->value : Value::none;
}

// Past a number value: blanks, a sign, and digits with the commas of a tab
// list and the point of a fraction.
const char* skip_number(const char* s) {
    while (*s == ' ') ++s;
    if (*s == '-') ++s;
    while (std::isdigit(static_cast<unsigned char>(*s)) || *s == ',' || *s == '.') ++s;
    return s;
}

// Past a string value: up to its "$", which ends it, or the end.
const char* skip_string(const char* s) {
    const char* end = std::strchr(s, '$');
    return end != nullptr ? end + 1 : s + std::strlen(s);
}

}  // namespace

bool take_pager_option(const char* word, PagerOptions& options) {
    if (std::strcmp(word, "-F") == 0 || std::strcmp(word, "--quit-if-one-screen") == 0) {
        options.quit_if_one_screen = true;
        return true;
    }
    if (std::strcmp(word, "-X") == 0 || std::strcmp(word, "--no-init") == 0) {
        options.no_init = true;
        return true;
    }
    return std::strcmp(word, "-R") == 0 || std::strcmp(word, "-r") == 0;
}

void read_less_options(const char* value, PagerOptions& options) {
    if (value == nullptr) return;
    // After "-+" the letters set their options back to the default (off),
    // until the next "-".
    bool to_default = false;
    const char* s = value;
    while (*s != '\0') {
        const char c = *s++;
        Value v = Value::none;
        if (c == ' ' || c == '\t' || c == '$') continue;
        if (c == '-' && *s == '-') {
            const char* name = ++s;
            while (*s != '\0' && *s != '=' && *s != ' ' && *s != '\t' && *s != '$') ++s;
            v = value_of_long_name(name, static_cast<std::size_t>(s - name));
            if (*s == '=') {
                ++s;
                // The value of a name not known here goes to the next blank.
                if (v == Value::none) s += std::strcspn(s, " \t");
            }
        } else if (c == '-') {
            to_default = *s == '+';
            if (to_default) ++s;
            continue;
        } else if (c == '+') {
            v = Value::string;  // a command to run at the start
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            --s;  // "-5" is the window size
            v = Value::number;
        } else {
            v = value_of_letter(c);
        }
        switch (v) {
        case Value::none: break;
        case Value::number: s = skip_number(s); break;
        case Value::string: s = skip_string(s); break;
        case Value::quit_if_one_screen: options.quit_if_one_screen = !to_default; break;
        case Value::no_init: options.no_init = !to_default; break;
        }
    }
}
