// The pager options as a table: the command line's words, and $LESS values
// with what less 590 makes of their F and X (tried by hand: LESS=... less
// on one short line, which ends at once only with F).
#include <gtest/gtest.h>

#include <string>

#include "app/pager_options.h"

namespace {

TEST(PagerOptions, LessVariableAsLessReadsIt) {
    struct Case {
        const char* less;
        bool f;
        bool x;
    };
    const Case cases[] = {
        {"FRX", true, true},          // what git sets
        {"-FRX", true, true},
        {"-iR -X", false, true},
        {"R", false, false},
        {"--quit-if-one-screen --no-init", true, true},
        {"--QUIT-IF-ONE-SCREEN", true, false},
        {"--quit-if", true, false},   // a beginning only one name has
        {"--quit", false, false},     // also --quit-at-eof, --quit-on-intr
        {"-ix8RmPm Manual page Xorg(1) ?ltline %lt?L/%L.:byte %bB?s/%s..?e (END):?pB %pB\\%..$"
         "PM Manual page Xorg(1) ?ltline %lt?L/%L.:byte %bB?s/%s..?e (END):?pB %pB\\%..$",
         false, false},               // man-db's prompts: strings up to "$"
        {"-Pfoo F", false, false},    // the prompt runs to the end
        {"-Pfoo$F", true, false},
        {"-P foo$ X", false, true},
        {"-kFX", false, false},       // a lesskey file's name
        {"-DdF", false, false},       // a colour
        {"-x8F", true, false},        // a number, then the next letter
        {"-x 8,16 F", true, false},
        {"-#5F", true, false},
        {"-j.5X", false, true},
        {"-z5F", true, false},
        {"-5F", true, false},         // -5 is -z5
        {"-h 5 X", false, true},
        {"--tabs=4 F", true, false},
        {"--prompt=ab F", false, false},
        {"--prompt=ab$F", true, false},
        {"--use-color=FX", false, false},  // a value where none belongs: passed over to the blank
        {"--no-vbell --no-init", false, true},
        {"+G F", false, false},       // a command runs to the end
        {"F -+F", false, false},      // back to the default
        {"-+F R F", false, false},    // until the next "-"
        {"-+F -F", true, false},
        {"FX -+X", true, false},
        {"", false, false},
        {"-f -e -S", false, false},   // other letters do nothing
    };
    for (const Case& c : cases) {
        PagerOptions options;
        read_less_options(c.less, options);
        EXPECT_EQ(options.quit_if_one_screen, c.f) << "LESS=" << c.less;
        EXPECT_EQ(options.no_init, c.x) << "LESS=" << c.less;
    }
}

TEST(PagerOptions, CommandLineWords) {
    struct Case {
        const char* word;
        bool taken;
        bool f;
        bool x;
    };
    const Case cases[] = {
        {"-F", true, true, false},
        {"--quit-if-one-screen", true, true, false},
        {"-X", true, false, true},
        {"--no-init", true, false, true},
        {"-R", true, false, false},
        {"-r", true, false, false},
        {"-FX", false, false, false},  // other words are file names
        {"-f", false, false, false},
        {"-", false, false, false},
        {"--quit-if", false, false, false},
        {"F", false, false, false},
    };
    for (const Case& c : cases) {
        PagerOptions options;
        EXPECT_EQ(take_pager_option(c.word, options), c.taken) << c.word;
        EXPECT_EQ(options.quit_if_one_screen, c.f) << c.word;
        EXPECT_EQ(options.no_init, c.x) << c.word;
    }
}

}  // namespace
