// The main window's first place and size on screens of every size.
#include <QtGlobal>
#include <gtest/gtest.h>

#include "first_window_geometry.h"

namespace {

TEST(FirstWindow, KeepsTheSpecifiedSizeWhereItFitsAndScalesDownWhereNot)
{
    const QSize specified{1100, 640};
    // The frame adds 4 + 4 = 8 to the width and 32 + 4 = 36 to the height, so the specified client
    // size needs 1108 x 676.
    const QMargins frame{4, 32, 4, 4};
    struct Case {
        const char *name;
        QRect available;
        QSize expected;
    };
    // Shrinking keeps the proportions and rounds down. For 800 x 500 the frame leaves 792 x 464;
    // the width is the tighter limit, and 792 * 640 / 1100 = 460.8 gives 460.
    const Case cases[] = {
        {"desktop monitor", {0, 0, 1920, 1080}, specified},
        {"a panel above the area", {0, 28, 1366, 740}, specified},
        {"exactly the framed size", {10, 20, 1108, 676}, specified},
        // 1600x1000 pixels at scale factor 2: 800x500 logical.
        {"scale factor 2", {0, 0, 800, 500}, {792, 460}},
        {"too narrow", {0, 0, 600, 1000}, {592, 344}},
        {"too low", {0, 0, 1920, 400}, {625, 364}},
        {"second monitor to the right", {1920, 0, 1024, 768}, {1016, 591}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect client = first_window_geometry(specified, frame, c.available);
        EXPECT_EQ(client.size(), c.expected);
        const QRect framed = client.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(framed)) << "framed window off the area";
        // Centred, to the pixel.
        EXPECT_LE(qAbs((framed.left() - c.available.left()) - (c.available.right() - framed.right())), 1);
        // An odd remainder cannot be split evenly: the "too low" case has 1920 - 633 = 1287 spare
        // pixels across, hence the tolerance of one.
        EXPECT_LE(qAbs((framed.top() - c.available.top()) - (c.available.bottom() - framed.bottom())), 1);
    }
}

} // namespace
