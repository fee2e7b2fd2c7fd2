// The terminfo capabilities the program reads, each named once in one list:
// the enum gives each a name the compiler checks, so a misspelt one does
// not build, and the table its terminfo name and kind, read in one pass
// at start-up. A capability the entry lacks reads as absent, by name.
#pragma once

#include <cstddef>
#include <cstdint>

// extended: one that terminfo keeps among an entry's own additions, not in
// its list of standard names: a string, or a flag (read as the number 1).
enum class CapKind : uint8_t { string, number, flag, extended };

// name, kind: what the program does with it.
#define HUEPAGER_CAPABILITIES(X)                                                            \
    /* entering and leaving the view */                                                     \
    X(smcup, string)  /* the alternate screen */                                            \
    X(rmcup, string)                                                                        \
    X(smkx, string)   /* keypad keys send their codes */                                    \
    X(rmkx, string)                                                                         \
    X(cnorm, string)  /* the cursor shown */                                                \
    X(civis, string)  /* and hidden */                                                      \
    X(sgr0, string)   /* colours and attributes off */                                      \
    X(clear, string)  /* whole screen, cursor home */                                       \
    /* drawing */                                                                           \
    X(cup, string)    /* cursor addressing: without it there is no screen to draw */        \
    X(cuf, string)    /* cursor forward on the row */                                       \
    X(csr, string)    /* the scroll region */                                               \
    X(el, string)     /* erase to the end of the line */                                    \
    X(ind, string)    /* scroll up at the bottom of the region */                           \
    X(ri, string)     /* scroll down at its top */                                          \
    X(ich1, string)   /* insert one blank */                                                \
    X(ich, string)                                                                          \
    X(dch1, string)   /* delete one cell */                                                 \
    X(dch, string)                                                                          \
    X(setaf, string)  /* foreground colour */                                               \
    X(setab, string)  /* background colour */                                               \
    X(bold, string)                                                                         \
    X(dim, string)    /* the text view's attributes */                                      \
    X(sitm, string)   /* italic */                                                          \
    X(smul, string)   /* underline */                                                       \
    X(rev, string)                                                                          \
    X(smxx, extended) /* strike */                                                          \
    X(colors, number)                                                                       \
    X(RGB, extended)  /* the terminal shows RGB colours (ncurses' name) */                   \
    X(Tc, extended)   /* the same, tmux's name */                                           \
    X(bce, flag)      /* erasing takes the current background */                            \
    X(am, flag)       /* the margin wraps: with no xenl the bottom-right cell scrolls */    \
    X(xenl, flag)                                                                           \
    /* the keys */                                                                          \
    X(kent, string)                                                                         \
    X(khome, string)                                                                        \
    X(ka1, string)                                                                          \
    X(kcuu1, string)                                                                        \
    X(kpp, string)                                                                          \
    X(ka3, string)                                                                          \
    X(kcub1, string)                                                                        \
    X(kcuf1, string)                                                                        \
    X(kend, string)                                                                         \
    X(kc1, string)                                                                          \
    X(kcud1, string)                                                                        \
    X(knp, string)                                                                          \
    X(kc3, string)                                                                          \
    X(kich1, string)                                                                        \
    X(kdch1, string)                                                                        \
    X(kf1, string)                                                                          \
    X(kf2, string)                                                                          \
    X(kf3, string)                                                                          \
    X(kf4, string)                                                                          \
    X(kf5, string)                                                                          \
    X(kf6, string)                                                                          \
    X(kf7, string)                                                                          \
    X(kf8, string)                                                                          \
    X(kf9, string)                                                                          \
    X(kf10, string)                                                                         \
    X(kf11, string)                                                                         \
    X(kf12, string)

enum class Cap : uint8_t {
#define HUEPAGER_CAPABILITY_ENUM(name, kind) name,
    HUEPAGER_CAPABILITIES(HUEPAGER_CAPABILITY_ENUM)
#undef HUEPAGER_CAPABILITY_ENUM
};

struct CapabilityName {
    const char* name;  // as terminfo spells it
    CapKind kind;
};

// Indexed by Cap.
inline constexpr CapabilityName CAPABILITIES[] = {
#define HUEPAGER_CAPABILITY_ROW(name, kind) {#name, CapKind::kind},
    HUEPAGER_CAPABILITIES(HUEPAGER_CAPABILITY_ROW)
#undef HUEPAGER_CAPABILITY_ROW
};
inline constexpr std::size_t CAPABILITY_COUNT = sizeof CAPABILITIES / sizeof CAPABILITIES[0];

constexpr const CapabilityName& capability(Cap c) { return CAPABILITIES[static_cast<std::size_t>(c)]; }
