// SPDX-License-Identifier: MIT
// Where a window with a fixed client size goes on a work area: at its wanted corner where it
// fits, moved towards the area's top-left where it does not, shrunk only where moving is not
// enough.

#include "platform/application/FramePlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect designed(224, 111, 801, 589); // frame corner, client size
const QMargins openboxFrame(1, 21, 1, 1);

struct Case {
    const char* screen;
    QRect area;
    QRect fitted;
};

class FittedFrameTest : public testing::TestWithParam<Case> {};

TEST_P(FittedFrameTest, KeepsTheWholeFrameOnTheArea) {
    const Case& c = GetParam();
    const QRect fitted = fittedFrame(c.area, openboxFrame, designed);
    EXPECT_EQ(fitted, c.fitted) << c.screen;
    const QRect frame =
        fitted.marginsAdded(openboxFrame).translated(openboxFrame.left(), openboxFrame.top());
    EXPECT_TRUE(c.area.contains(frame)) << c.screen;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FittedFrameTest,
    testing::Values(Case{"1920x1080", QRect(0, 0, 1920, 1080), designed},
                    Case{"exactly the frame's size from the corner",
                         QRect(0, 0, 224 + 803, 111 + 612), designed},
                    Case{"1024x768: moved left and up", QRect(0, 0, 1024, 768),
                         QRect(221, 111, 801, 589)},
                    Case{"1024x600: moved up, shrunk in height", QRect(0, 0, 1024, 600),
                         QRect(221, 0, 801, 578)},
                    Case{"960x540 (1920x1080 at 200 %) under a 20-pixel panel",
                         QRect(0, 20, 960, 520), QRect(157, 20, 801, 498)},
                    Case{"640x480: shrunk both ways", QRect(0, 0, 640, 480), QRect(0, 0, 638, 458)},
                    Case{"a work area that starts off the origin", QRect(100, 50, 900, 700),
                         QRect(197, 111, 801, 589)}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

} // namespace
