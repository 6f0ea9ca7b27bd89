#include "tests/Fixture.h"

TEST_F(MainDialogTest, StartShowsWarningFirst) {
    Start();
    ASSERT_GE(BoxCount(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "<<< !!! WICHTIGER HINWEIS !!! >>>");
}
