#include <gtest/gtest.h>

#include <QFile>

#include "app/global_state.h"
#include "support/test_util.h"

namespace {

TEST(GlobalState, ReleaseEmptiesEveryTextAndBlockAndKeepsTheNumbers) {
    GlobalState& g = Globals();
    g.recordingPath = "a.exe";
    g.blockBuffer.assign(1000, 1);
    g.previousScreen.assign(10, 2);
    g.compressedSound.assign(10, 3);
    g.currentScreen.assign(10, 4);
    g.lastCompressedBlock.assign(10, 5);
    g.undoPicture.assign(10, 6);
    g.redoPicture.assign(10, 7);
    g.savedMethod = "auto";
    g.savedPath = "/x";
    g.savedMode = "jpg";
    g.undoWidth = 33;

    ReleaseGlobals();

    EXPECT_TRUE(g.recordingPath.isEmpty());
    for (const ByteBlock* block : {&g.blockBuffer, &g.previousScreen, &g.compressedSound, &g.currentScreen,
                                   &g.lastCompressedBlock, &g.undoPicture, &g.redoPicture}) {
        EXPECT_TRUE(block->empty());
        EXPECT_EQ(block->capacity(), 0u);  // the memory itself is given back
    }
    EXPECT_TRUE(g.savedMethod.isEmpty());
    EXPECT_TRUE(g.savedPath.isEmpty());
    EXPECT_TRUE(g.savedMode.isEmpty());
    EXPECT_EQ(g.undoWidth, 33);
    EXPECT_EQ(&Globals(), &g);
}

TEST(GlobalState, ReleaseOnAnEmptyRecordIsHarmless) {
    ReleaseGlobals();
    ReleaseGlobals();
    EXPECT_TRUE(Globals().blockBuffer.empty());
}

TEST(GlobalState, ExitTraceGetsOneLinePerRelease) {
    ScratchDir folder;
    const QString trace = folder.file("trace");
    qputenv("VEXCAP_EXIT_TRACE", trace.toLocal8Bit());
    ReleaseGlobals();
    ReleaseGlobals();
    qunsetenv("VEXCAP_EXIT_TRACE");
    ReleaseGlobals();  // no trace without the variable
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "ReleaseGlobals\nReleaseGlobals\n");
}

}  // namespace
