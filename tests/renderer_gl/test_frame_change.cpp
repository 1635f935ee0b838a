// GL-free tests of the changed-picture mark: which frames draw as changes,
// window changes and animation come, with skipping on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_change.h"

namespace {

// One frame: what happened before it, in order ('c' a change, 'w' a window
// change, 'a' an animated sprite, '.' nothing), and whether it draws.
struct frame_step {
    const char* before;
    bool draws;
};

struct change_case {
    const char* name;
    bool skip_unchanged;
    std::vector<frame_step> frames;
};

const change_case k_cases[] = {
    {"the new window's first frames draw, then rest", true, {{".", true}, {".", true}, {".", false}, {".", false}}},
    {"a change draws one frame", true, {{".", true}, {".", true}, {"c", true}, {".", false}}},
    {"changes between two frames draw one", true, {{".", true}, {".", true}, {"ccc", true}, {".", false}, {".", false}}},
    {"a window change draws two frames", true, {{".", true}, {".", true}, {"w", true}, {".", true}, {".", false}}},
    {"a change after a window change owes no more", true, {{".", true}, {".", true}, {"w", true}, {"c", true}, {".", false}}},
    {"a window change after a change owes two", true, {{".", true}, {".", true}, {"cw", true}, {".", true}, {".", false}}},
    {"animation draws while it moves", true, {{".", true}, {".", true}, {"a", true}, {"a", true}, {".", false}}},
    {"without skipping every frame draws", false, {{".", true}, {".", true}, {".", true}, {"c", true}, {".", true}}},
};

TEST(FrameChange, FramesDrawForWhatChanged)
{
    for (const change_case& c : k_cases) {
        frame_change change = {};
        frame_change_reset(&change, c.skip_unchanged);
        std::string drawn;
        std::string wanted;
        for (const frame_step& f : c.frames) {
            const std::string before = f.before;
            for (char happened : before) {
                if (happened == 'c') {
                    frame_change_mark(&change);
                } else if (happened == 'w') {
                    frame_change_mark_window(&change);
                }
            }
            drawn += frame_change_take(&change, before.find('a') != std::string::npos) ? 'D' : '-';
            wanted += f.draws ? 'D' : '-';
        }
        EXPECT_EQ(drawn, wanted) << c.name;
    }
}

// A change made while a frame is drawn (after its take) shows on the frame
// after it.
TEST(FrameChange, AChangeWhileDrawingShowsOnTheNextFrame)
{
    frame_change change = {};
    frame_change_reset(&change, true);
    ASSERT_TRUE(frame_change_take(&change, false));
    ASSERT_TRUE(frame_change_take(&change, false));
    ASSERT_FALSE(frame_change_take(&change, false));
    frame_change_mark(&change);
    ASSERT_TRUE(frame_change_take(&change, false));
    frame_change_mark(&change); /* while that frame is drawn */
    EXPECT_TRUE(frame_change_take(&change, false));
    EXPECT_FALSE(frame_change_take(&change, false));
}

}
