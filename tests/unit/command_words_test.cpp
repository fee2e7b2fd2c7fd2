// The command line parted into file names and switches: each list in the
// order typed, whatever stands between, and "--" ending the switches. The
// names' order is the list's order, so a name moved is a wrong list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct Parted {
    std::vector<std::string> names, switches;
};

// The words split as the program's argv would be, the switches copied out
// before the words they point into go.
Parted split(std::vector<std::string> words) {
    words.insert(words.begin(), "huepager");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const CommandWords got = split_words(static_cast<int>(words.size()), argv.data());
    return {got.names, {got.switches.begin(), got.switches.end()}};
}

}  // namespace

TEST(CommandWords, NamesAndSwitchesKeepTheirOrder) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> names, switches;
    } cases[] = {
        {{}, {}, {}},
        {{"one.ans"}, {"one.ans"}, {}},
        {{"c.ans", "a.ans", "b.ans"}, {"c.ans", "a.ans", "b.ans"}, {}},
        {{"/w", "z.ans", "/u", "y.ans", "/l", "x.ans"}, {"z.ans", "y.ans", "x.ans"}, {"/w", "/u", "/l"}},
        {{"b.ans", "b.ans", "a.ans"}, {"b.ans", "b.ans", "a.ans"}, {}},
        // After "--" every word is a name, "/w" and a second "--" too.
        {{"/2", "--", "/w", "m.ans", "--"}, {"/w", "m.ans", "--"}, {"/2"}},
        // A word with a second "/" is a path.
        {{"/tmp/x.ans", "/w", "-"}, {"/tmp/x.ans", "-"}, {"/w"}},
    };
    for (const auto& c : cases) {
        const Parted got = split(c.args);
        EXPECT_EQ(got.names, c.names);
        EXPECT_EQ(got.switches, c.switches);
    }
}

// A hundred thousand names, as a shell's glob gives them: every one in its
// place, the first and the last where they were typed.
TEST(CommandWords, AHundredThousandNamesInOrder) {
    std::vector<std::string> args;
    for (int k = 0; k < 100000; ++k) args.push_back(std::string("n").append(std::to_string(1000000 + k).substr(1)).append(".ans"));
    const Parted got = split(args);
    ASSERT_EQ(got.names.size(), 100000u);
    EXPECT_EQ(got.names.front(), "n000000.ans");
    EXPECT_EQ(got.names[12345], "n012345.ans");
    EXPECT_EQ(got.names.back(), "n099999.ans");
    EXPECT_EQ(got.names, args);
}
