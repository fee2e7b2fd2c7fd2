// Terminfo through curses, the one place that asks it for strings. The
// colour selections are formatted here once, not once per colour change.
#include "terminal/terminfo.h"

#include <cstring>
#include <optional>
#include <utility>
#include <curses.h>
#include <term.h>

#include "common/utf8.h"
#include "common/cp437.h"
#include "terminal/palette.h"

namespace {

// Terminfo strings carry delay marks, "$<5>", that only tputs() acts on;
// the viewer writes the bytes itself, and no terminal it meets needs the delays.
std::string without_delays(const char* value) {
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// A direct-colour entry may send small values as palette indexes (xterm's
// sends 0 to 7 so, which makes PC black the theme's black). The string is
// formatted for a probe colour whose channels read 200, 201 and 202, and
// the real channels are put in their places, so every colour goes out as
// RGB. An entry that does not show the probe's channels is used as it is.
std::string direct_colour(const std::string& format, uint32_t rgb) {
    const std::string probe = with_parameters(format, 0xC8C9CA);
    const std::size_t r = probe.find("200");
    const std::size_t g = r == std::string::npos ? r : probe.find("201", r + 3);
    const std::size_t b = g == std::string::npos ? g : probe.find("202", g + 3);
    if (b == std::string::npos) return with_parameters(format, static_cast<long>(rgb));
    return probe.substr(0, r) + std::to_string(rgb >> 16 & 0xFF) + probe.substr(r + 3, g - r - 3) +
           std::to_string(rgb >> 8 & 0xFF) + probe.substr(g + 3, b - g - 3) + std::to_string(rgb & 0xFF) +
           probe.substr(b + 3);
}

// A PC colour's selection. With direct colour the entry's own string is
// used where it takes RGB values (2^24 colours); where only the flag or
// COLORTERM says so, its string takes palette indexes, and the colour goes
// out in the ANSI form the text screen sends too.
std::string colour_string(const std::string& format, int pc_colour, ColourDepth depth, bool entry_takes_rgb,
                          bool foreground) {
    if (depth != ColourDepth::direct) return with_parameters(format, terminal_colour(pc_colour, depth));
    const uint32_t rgb = vga_rgb(pc_colour);
    if (entry_takes_rgb) return direct_colour(format, rgb);
    return std::string(foreground ? "\033[38;2;" : "\033[48;2;") + std::to_string(rgb >> 16) + ";" +
           std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

}  // namespace

bool terminfo_open(int tty_fd) {
    int error = 0;
    // The size comes from the tty alone, never from LINES and COLUMNS.
    use_env(FALSE);
    return setupterm(nullptr, tty_fd, &error) == OK;
}

void terminfo_close() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

TerminfoEntry::TerminfoEntry() { numbers_.fill(-1); }

const std::string& TerminfoEntry::string(Cap c) const { return strings_[static_cast<std::size_t>(c)]; }
int TerminfoEntry::number(Cap c) const { return numbers_[static_cast<std::size_t>(c)]; }
bool TerminfoEntry::flag(Cap c) const { return numbers_[static_cast<std::size_t>(c)] > 0; }
void TerminfoEntry::set(Cap c, std::string value) { strings_[static_cast<std::size_t>(c)] = std::move(value); }
void TerminfoEntry::set(Cap c, int value) { numbers_[static_cast<std::size_t>(c)] = value; }

TerminfoEntry loaded_entry() {
    TerminfoEntry entry;
    for (std::size_t i = 0; i < CAPABILITY_COUNT; ++i) {
        const Cap c = static_cast<Cap>(i);
        const char* name = CAPABILITIES[i].name;
        switch (CAPABILITIES[i].kind) {
        case CapKind::string:
        case CapKind::extended: {
            const char* value = tigetstr(name);
            if (value != nullptr && value != reinterpret_cast<const char*>(-1)) entry.set(c, without_delays(value));
            else if (CAPABILITIES[i].kind == CapKind::extended && tigetflag(name) > 0) entry.set(c, 1);
            break;
        }
        case CapKind::number:
            entry.set(c, tigetnum(name));
            break;
        case CapKind::flag:
            entry.set(c, tigetflag(name) > 0 ? 1 : 0);
            break;
        }
    }
    return entry;
}

std::vector<std::string> unknown_capability_names() {
    const auto known = [](NCURSES_CONST char* const* names, const char* name) {
        for (; *names != nullptr; ++names)
            if (std::strcmp(*names, name) == 0) return true;
        return false;
    };
    std::vector<std::string> unknown;
    for (const CapabilityName& c : CAPABILITIES) {
        if (c.kind == CapKind::extended) continue;
        NCURSES_CONST char* const* names = c.kind == CapKind::string ? strnames
                                           : c.kind == CapKind::number ? numnames
                                                                        : boolnames;
        if (!known(names, c.name)) unknown.push_back(c.name);
    }
    return unknown;
}

std::string with_parameters(const std::string& format, long a, long b) {
    if (format.empty()) return {};
    const char* s = tiparm(format.c_str(), a, b);
    return s != nullptr ? without_delays(s) : "";
}

// Each step into the view beside the step out of it; leaving runs the list
// backwards. The cursor and the colours are the frame writer's, and leaving
// shows the cursor and resets the colours whatever it did.
ModeBytes mode_bytes(const TerminfoEntry& entry, bool alternate_screen) {
    static const struct {
        std::optional<Cap> enter;
        Cap leave;
    } STEPS[] = {
        {Cap::smcup, Cap::rmcup},  // the alternate screen
        {Cap::smkx, Cap::rmkx},    // keypad keys send their codes
        {std::nullopt, Cap::cnorm},  // the cursor
        {std::nullopt, Cap::sgr0},   // the colours
    };
    ModeBytes bytes;
    const auto skipped = [&](const auto& step) { return !alternate_screen && step.leave == Cap::rmcup; };
    for (const auto& step : STEPS)
        if (step.enter && !skipped(step)) bytes.enter += entry.string(*step.enter);
    for (auto step = std::rbegin(STEPS); step != std::rend(STEPS); ++step)
        if (!skipped(*step)) bytes.leave += entry.string(step->leave);
    // Without an alternate screen the view would stay behind the shell's prompt.
    if (alternate_screen && entry.string(Cap::rmcup).empty()) bytes.leave += entry.string(Cap::clear);
    return bytes;
}

ColourDepth colour_depth(const TerminfoEntry& entry, bool direct_announced) {
    const int colours = entry.number(Cap::colors);
    if (entry.flag(Cap::RGB) || entry.flag(Cap::Tc)) return ColourDepth::direct;
    // Over an entry of fewer colours the entry is taken to know the terminal
    // better than COLORTERM.
    if (direct_announced && colours >= 256) return ColourDepth::direct;
    return depth_for(colours);
}

TerminalStrings terminal_strings(const TerminfoEntry& entry, bool direct_announced) {
    TerminalStrings t;
    const std::string setaf = entry.string(Cap::setaf);
    const std::string setab = entry.string(Cap::setab);
    const int colours = entry.number(Cap::colors);
    t.colour = !setaf.empty() && !setab.empty() && colours >= 8;
    t.depth = colour_depth(entry, direct_announced);
    if (t.colour) {
        const bool entry_takes_rgb = depth_for(colours) == ColourDepth::direct;
        for (int c = 0; c < 16; ++c) {
            t.foreground[c] = colour_string(setaf, c, t.depth, entry_takes_rgb, true);
            t.background[c] = colour_string(setab, c, t.depth, entry_takes_rgb, false);
            t.adds_bold[c] = needs_bold(c, t.depth);
        }
    }
    t.bold = entry.string(Cap::bold);
    t.dim = entry.string(Cap::dim);
    t.italic = entry.string(Cap::sitm);
    t.underline = entry.string(Cap::smul);
    t.reverse = entry.string(Cap::rev);
    t.strike = entry.string(Cap::smxx);
    t.attributes_off = entry.string(Cap::sgr0);
    t.clear = entry.string(Cap::clear);
    t.erase_to_end = entry.string(Cap::el);
    t.scroll_up = entry.string(Cap::ind);
    t.scroll_down = entry.string(Cap::ri);
    t.cursor_hidden = entry.string(Cap::civis);
    t.cursor_shown = entry.string(Cap::cnorm);
    t.insert_blank = entry.string(Cap::ich1);
    if (t.insert_blank.empty()) t.insert_blank = with_parameters(entry.string(Cap::ich), 1);
    t.delete_cell = entry.string(Cap::dch1);
    if (t.delete_cell.empty()) t.delete_cell = with_parameters(entry.string(Cap::dch), 1);
    const std::string cup = entry.string(Cap::cup);
    t.move = [cup](int row, int column) { return with_parameters(cup, row, column); };
    const std::string cuf = entry.string(Cap::cuf);
    if (!cuf.empty()) t.forward = [cuf](int distance) { return with_parameters(cuf, distance); };
    const std::string csr = entry.string(Cap::csr);
    if (!csr.empty()) {
        t.scroll_region = [csr](int top, int bottom) { return with_parameters(csr, top, bottom); };
        // The ANSI form without parameters is the whole terminal whatever its size.
        if (with_parameters(csr, 0, 1) == "\033[1;2r")
            t.whole_region = [](int) { return std::string("\033[r"); };
        else
            t.whole_region = [csr](int rows) { return with_parameters(csr, 0, rows - 1); };
    }
    t.erase_uses_background = entry.flag(Cap::bce);
    t.last_cell_scrolls = entry.flag(Cap::am) && !entry.flag(Cap::xenl);
    for (int c = 0; c < 256; ++c) append_utf8(t.glyph[c], cp437_to_unicode(static_cast<uint8_t>(c)));
    return t;
}
