// The key loop over a scripted event source: the pager's own waits (a
// flash, the Find prompt) take only keys, and what else comes meanwhile
// reaches the view shown when the command is done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/pager.h"
#include "support/pager_session.h"
#include "support/scripted_source.h"
#include "support/test_support.h"

namespace {

struct TextShot {
    int columns = 0;
    std::string status;
    std::vector<std::string> rows;
};

// A resize while "..not found!" waits for its key: the flash stays and
// takes the key; then the text view lays the long line out again at 20
// columns, the top line at the top.
TEST(PagerEvents, AResizeDuringAFlashIsLaidOutWhenTheFlashIsGone) {
    const std::string letters = "abcdefghijklmnopqrstuvwxy";
    FixtureFile file(letters + "\nsecond\nthird\n");
    auto session = fresh_session(24);
    TextConsole& console = session->console;
    console.set_terminal_size(6, 40);
    session->settings.text_mode = 1;
    ScriptedSource source({wake_at(1, {'F', 'q', 'q', 13}, false), wake_at(2, {}, false, 4, 20),
                           wake_at(3, {'x'}, false), wake_at(4, {27}, false)});
    LineStream stream;
    stream.adopt(::open(file.path().c_str(), O_RDONLY));
    std::unique_ptr<PageIndex, IndexRelease> index(allocate_page_index());
    // The screen each time it is shown: before every sleep, and ahead of
    // long work.
    std::vector<TextShot> shots;
    console.install_hooks({[&](const TextConsole&) {
                               if (console.screen_mode() != ScreenMode::text) return;  // the loading message
                               TextShot shot;
                               shot.columns = console.terminal_columns();
                               for (int c = 0; c < SCREEN_COLS; ++c)
                                   shot.status += static_cast<char>(cell_char(console.cell_at(session->settings.text_rows, c)));
                               for (int r = 0; r + 1 < console.terminal_rows(); ++r) {
                                   std::string row;
                                   for (int c = 0; c < console.terminal_columns(); ++c)
                                       row += static_cast<char>(console.text_cell(r, c).ch);
                                   row.erase(row.find_last_not_of(' ') + 1);
                                   shot.rows.push_back(row);
                               }
                               shots.push_back(std::move(shot));
                           },
                           {},
                           {},
                           {}});
    console.events().set_source(&source);
    try {
        view_file(*session, stream, *index);
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << e.what();
    }
    console.remove_hooks();
    ASSERT_GE(shots.size(), 3u);
    std::size_t flash = 0;
    while (flash < shots.size() && shots[flash].status.substr(15, 12) != "..not found!") ++flash;
    ASSERT_LT(flash, shots.size()) << "the flash was shown";
    EXPECT_EQ(shots[flash - 1].rows.at(0), letters) << "the view as it was, at 40 columns";
    const TextShot& resized_flash = shots[flash + 1];
    EXPECT_EQ(resized_flash.status.substr(15, 12), "..not found!") << "the flash stays until its key";
    EXPECT_EQ(resized_flash.columns, 20) << "the console follows the terminal at once";
    const TextShot& after = shots.back();
    ASSERT_EQ(after.rows.size(), 3u);
    EXPECT_EQ(after.rows[0], letters.substr(0, 20));
    EXPECT_EQ(after.rows[1], letters.substr(20));
    EXPECT_EQ(after.rows[2], "second");
    EXPECT_EQ(after.status.substr(15, 4), "Text");
    EXPECT_EQ(console.stray_writes(), 0);
}

}  // namespace
