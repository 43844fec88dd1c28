/*
 * Checks that ReleaseGlobals frees the memory of the undo and redo pictures but keeps the other
 * fields and the same shared record. It also checks that repeated calls are harmless. While
 * VEXCAP_EXIT_TRACE names a file, each call appends one line to that file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/global_state.h"
#include "support/test_util.h"

namespace {

TEST(GlobalState, ReleaseGivesBackThePicturesAndKeepsTheNumbers) {
    GlobalState& g = Globals();
    g.undoPicture.assign(10, 6);
    g.redoPicture.assign(10, 7);
    g.undoWidth = 33;

    ReleaseGlobals();

    for (const ByteBlock* block : {&g.undoPicture, &g.redoPicture}) {
        EXPECT_TRUE(block->empty());
        // An empty block could still hold its memory, so capacity is checked as well.
        EXPECT_EQ(block->capacity(), 0u);  // the memory itself is given back
    }
    EXPECT_EQ(g.undoWidth, 33);
    EXPECT_EQ(&Globals(), &g);
}

TEST(GlobalState, ReleaseOnAnEmptyRecordIsHarmless) {
    ReleaseGlobals();
    ReleaseGlobals();
    EXPECT_TRUE(Globals().undoPicture.empty());
}

TEST(GlobalState, ExitTraceGetsOneLinePerRelease) {
    ScratchDir folder;
    const QString trace = folder.file("trace");
    qputenv("VEXCAP_EXIT_TRACE", trace.toLocal8Bit());
    ReleaseGlobals();
    ReleaseGlobals();
    // Once the variable is gone, later calls must not add to the file.
    qunsetenv("VEXCAP_EXIT_TRACE");
    ReleaseGlobals();  // no trace without the variable
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "ReleaseGlobals\nReleaseGlobals\n");
}

}  // namespace
