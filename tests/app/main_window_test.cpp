/*
 * Drives a started MainWindow through its public accessors and checks start-up (title, size,
 * folders, toolbar, menus, the empty picture view), the layout and scroll reset after a resize,
 * when the canvas follows its scroll bars, the about window's modality, closing with and without a
 * capture overlay, and the exit command. The fixture builds the window over a scratch folder, and
 * most tests call start() first, which waits for the 450-pixel client height before anything is
 * checked. The expected geometry uses the same numbers as the layout tests: the frame starts 42
 * pixels down and is 16 pixels narrower and shorter than the rest of the client area, and a bar's
 * maximum is canvas minus frame plus 3.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "app/about_window.h"
#include "app/global_state.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/shot_scroll_bar.h"
#include "app/toolbar_pictures.h"
#include "platform/canvas.h"
#include "platform/program.h"
#include "support/test_util.h"

namespace {

// Folders the window is expected to find or create under its program folder at start-up; the tests
// build paths from them with folder.file.
const QString kRecordingsFolder = QStringLiteral("录象文件");
const QString kShotsFolder = QStringLiteral("截屏文件");

// A started main window, as the entry routine leaves it, working in a scratch folder.
class MainWindowTest : public testing::Test {
protected:
    // Closing a window here must not post a quit that ends a later test's modal loop.
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        // Runs before each test body, and so before start() shows the window.
        SetProgramFont();
    }

    // Runs the creation routine the entry routine runs, then shows the window. The client height
    // settles only once the window system has handled the show, so the check has to wait for it.
    // An ASSERT in this helper returns only from the helper, so a test calling it goes on after a
    // timeout.
    void start() {
        window.OnMainWindowCreated();
        window.show();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.clientHeight() == 450; }));
    }

    // Resizes the window so that its client area is `width` x `height`.
    void resizeClient(int width, int height) {
        // The outer height adds the current gap between the window height and the client height
        // (the menu bar and frame), so the client area comes out at `height`. For example, with a
        // 470 high window and a 450 client, resizeClient(800, 500) asks for 800 x 520. Width is
        // passed as is, because the wait below expects the client width to equal the window's own.
        window.resize(width, height + window.height() - window.clientHeight());
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.clientWidth() == width && window.clientHeight() == height; }))
            << window.clientWidth() << "x" << window.clientHeight();
    }

    // Declared before `window` so it is constructed first (the window takes its path) and
    // destroyed last.
    ScratchDir folder;
    MainWindow window{folder.path()};
};

TEST_F(MainWindowTest, StartUpGivesTheFormsWidthA450HighClientAreaAndAnEmptyView) {
    // Set before start-up so the test can show that start-up puts it back to 0.
    Globals().isRecording = 1;
    start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("屏幕VexcapV1.3.0"));
    EXPECT_EQ(window.width(), 675);
    EXPECT_EQ(window.clientHeight(), 450);
    EXPECT_EQ(window.clientArea()->y(), window.menuBar()->height());
    EXPECT_GT(window.menuBar()->height(), 0);
    EXPECT_EQ(Globals().isRecording, 0);
    EXPECT_EQ(window.shotCanvas()->size(), QSize(2, 2));
    EXPECT_EQ(window.shotCanvas()->parentWidget(), window.shotFrame());
    EXPECT_EQ(window.mainToolbar()->geometry(), QRect(0, 0, 794, 40));
    EXPECT_FALSE(window.versionBox()->isVisible());
    // The version box is hidden but still holds its text.
    EXPECT_EQ(window.versionBox()->text(), "2");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The empty view in the started window: the bars' maxima follow the canvas and the frame.
    EXPECT_EQ(window.shotHorizontalScrollBar()->maxPosition(), 2 - 659 + 3);
    EXPECT_EQ(window.shotVerticalScrollBar()->maxPosition(), 2 - 392 + 3);
}

TEST_F(MainWindowTest, StartUpCreatesOnlyTheMissingFolders) {
    // The recordings folder exists and holds a file; the shots folder is missing.
    ASSERT_TRUE(QDir(folder.path()).mkdir(kRecordingsFolder));
    // A file inside the existing folder shows that start-up neither recreates nor empties it.
    QFile marker(folder.file(kRecordingsFolder + "/keep.exe"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("x");
    marker.close();

    start();
    EXPECT_TRUE(QFileInfo(folder.file(kRecordingsFolder)).isDir());
    EXPECT_TRUE(QFile::exists(folder.file(kRecordingsFolder + "/keep.exe")));
    EXPECT_TRUE(QFileInfo(folder.file(kShotsFolder)).isDir());

    // A second start-up (as after a damaged sound settings file) finds both and changes nothing.
    window.OnMainWindowCreated();
    EXPECT_TRUE(QFile::exists(folder.file(kRecordingsFolder + "/keep.exe")));
    EXPECT_EQ(window.clientHeight(), 450);
}

// Uses no fixture: a plain file with the shots folder's name blocks that folder. Start-up must
// leave the file alone, still create the recordings folder and still set up the empty canvas, all
// without showing the window.
TEST(MainWindowStartUp, AFileInAFoldersPlaceIsLeftAloneAndStartUpGoesOn) {
    ScratchDir folder;
    QFile blocker(folder.file(kShotsFolder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    MainWindow window(folder.path());
    window.OnMainWindowCreated();
    EXPECT_TRUE(QFileInfo(folder.file(kShotsFolder)).isFile());
    EXPECT_TRUE(QFileInfo(folder.file(kRecordingsFolder)).isDir());
    EXPECT_EQ(window.shotCanvas()->size(), QSize(2, 2));
}

TEST_F(MainWindowTest, ResizeLaysOutTheViewAndReturnsTheCanvasToTheOrigin) {
    start();
    // Scroll a large canvas away from the origin first.
    window.shotCanvas()->resize(2000, 1500);
    // The maxima have to follow the new canvas size before the bars can take 300 and 200. The
    // canvas sits at the negated bar values.
    window.updateShotScrollMaxima();
    window.shotHorizontalScrollBar()->setValue(300);
    window.shotVerticalScrollBar()->setValue(200);
    ASSERT_EQ(window.shotCanvas()->pos(), QPoint(-300, -200));

    // For a client of 800 x 500 the frame becomes (0, 42, 784, 442), and the vertical maximum is
    // 1500 - 442 + 3 = 1061; ch - 58 is ch - 42 - 16.
    resizeClient(800, 500);
    const int cw = window.clientWidth(), ch = window.clientHeight();
    EXPECT_EQ(window.shotFrame()->geometry(), QRect(0, 42, cw - 16, ch - 42 - 16));
    EXPECT_EQ(window.toolbarRule()->geometry(), QRect(-5, 37, window.width() + 50, 6));
    EXPECT_EQ(window.shotHorizontalScrollBar()->geometry(), QRect(0, ch - 16, cw - 16, 16));
    EXPECT_EQ(window.shotVerticalScrollBar()->geometry(), QRect(cw - 16, 42, 16, ch - 42 - 16));
    // The resize must bring the canvas back to the origin and both bars to 0, while keeping the
    // canvas's size.
    EXPECT_EQ(window.shotCanvas()->pos(), QPoint(0, 0));
    EXPECT_EQ(window.shotCanvas()->size(), QSize(2000, 1500));
    EXPECT_EQ(window.shotHorizontalScrollBar()->value(), 0);
    EXPECT_EQ(window.shotVerticalScrollBar()->value(), 0);
    EXPECT_EQ(window.shotHorizontalScrollBar()->maxPosition(), 2000 - (cw - 16) + 3);
    EXPECT_EQ(window.shotVerticalScrollBar()->maxPosition(), 1500 - (ch - 58) + 3);
}

TEST_F(MainWindowTest, EmptyViewGetsANegativeMaximumAndNeverMoves) {
    start();
    // 616 - 16 gives the 600-pixel frame, so the empty 2-pixel canvas gets 2 - 600 + 3 = -595.
    resizeClient(616, 400);  // a frame 600 pixels wide
    ASSERT_EQ(window.shotFrame()->width(), 600);
    ShotScrollBar* bar = window.shotHorizontalScrollBar();
    EXPECT_EQ(bar->maxPosition(), 2 - 600 + 3);
    EXPECT_EQ(bar->value(), 0);
    // Nothing to scroll: whatever the bar is asked, it stays at 0 and the canvas stays put.
    for (int position : {-100, 50}) {
        bar->setValue(position);
        window.shotVerticalScrollBar()->setValue(position);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(window.shotCanvas()->pos(), QPoint(0, 0));
    }
    EXPECT_EQ(bar->maxPosition(), -595);
}

TEST_F(MainWindowTest, CanvasFollowsItsBarOnlyWhenStrictlyLargerThanTheFrame) {
    start();
    resizeClient(616, 400);
    const QSize frame = window.shotFrame()->size();
    // 400 - 42 - 16 = 342.
    ASSERT_EQ(frame, QSize(600, 342));

    // Exactly the frame's size: maximum 3, yet the canvas stays.
    window.shotCanvas()->resize(frame);
    window.updateShotScrollMaxima();
    EXPECT_EQ(window.shotHorizontalScrollBar()->maxPosition(), 3);
    EXPECT_EQ(window.shotVerticalScrollBar()->maxPosition(), 3);
    window.shotHorizontalScrollBar()->setValue(3);
    window.shotVerticalScrollBar()->setValue(3);
    EXPECT_EQ(window.shotCanvas()->pos(), QPoint(0, 0));

    // One pixel wider, and taller by much: both follow, each on its own axis.
    window.shotHorizontalScrollBar()->setValue(0);
    window.shotVerticalScrollBar()->setValue(0);
    // 601 wide gives maximum 4 and 1000 tall gives 661. Each axis decides on its own whether the
    // canvas follows.
    window.shotCanvas()->resize(601, 1000);
    window.updateShotScrollMaxima();
    EXPECT_EQ(window.shotHorizontalScrollBar()->maxPosition(), 4);
    EXPECT_EQ(window.shotVerticalScrollBar()->maxPosition(), 1000 - 342 + 3);
    window.shotHorizontalScrollBar()->setValue(4);
    EXPECT_EQ(window.shotCanvas()->pos(), QPoint(-4, 0));
    window.shotVerticalScrollBar()->setValue(150);
    EXPECT_EQ(window.shotCanvas()->pos(), QPoint(-4, -150));
}

// `picture` is the index passed to ToolbarPicture. Separator rows carry -1, and the loop skips
// them before reading it.
struct ToolbarRow {
    const char* caption;  // nullptr: a separator
    const char* hint;
    int picture;
};

// Sixteen entries in toolbar order. The separators sit at 2, 6, 9, 11 and 13, the same indices the
// separator test passes to OnMainToolbarButton. Index 14 is the about entry that the about test
// clicks.
const ToolbarRow kExpectedToolbar[] = {
    {"开始录象", "开始屏幕录象", 11}, {"播放录象", "播放录象文件", 10},   {nullptr, nullptr, -1},
    {"全屏截图", "全屏截图", 18},     {"窗口截图", "活动窗口截图", 15},   {"自由截图", "指定范围截图", 8},
    {nullptr, nullptr, -1},           {"保存图片", "保存截屏图片", 2},    {"清除图片", "清除截屏图片", 13},
    {nullptr, nullptr, -1},           {"图片处理", "打开图片处理器", 20}, {nullptr, nullptr, -1},
    {"选项", "选项", 12},             {nullptr, nullptr, -1},             {"关于", "关于本程序", 19},
    {"退出", "退出本程序", 17},
};

TEST_F(MainWindowTest, ToolbarHoldsItsSixteenEntries) {
    start();
    QToolBar* toolbar = window.mainToolbar();
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 15));
    const QList<QAction*> actions = toolbar->actions();
    ASSERT_EQ(actions.size(), 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const ToolbarRow& row = kExpectedToolbar[i];
        QAction* action = actions[i];
        EXPECT_EQ(action->isSeparator(), row.caption == nullptr);
        if (!row.caption) continue;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_TRUE(action->isEnabled());
        auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // The icon is drawn at the toolbar's 16 x 15 icon size and brought to one fixed format
        // before it is compared with ToolbarPicture.
        const QImage shown = action->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, ToolbarPicture(row.picture)) << "picture " << row.picture;
    }
    // Every button lies inside the toolbar, in order.
    int lastRight = -1;
    for (QAction* action : actions) {
        QWidget* item = toolbar->widgetForAction(action);
        ASSERT_NE(item, nullptr);
        EXPECT_GT(item->x(), lastRight);
        lastRight = item->geometry().right();
    }
    // 794 is the toolbar width checked at start-up.
    EXPECT_LE(lastRight, 794);
    // All of them show in the window as it starts.
    EXPECT_LT(toolbar->mapTo(&window, QPoint(lastRight, 0)).x(), window.width());
}

struct MenuRow {
    const char* name;  // nullptr: a separator line
    const char* caption;
};

struct MenuTable {
    const char* name;
    const char* title;
    std::vector<MenuRow> items;
};

// Calls no start(), so the menus must exist once the window is constructed.
TEST_F(MainWindowTest, MenuBarHoldsTheFourMenusAndTheirItems) {
    const MenuTable expected[] = {
        {"CaptureMenu",
         "捕获操作",
         {{"StartRecordingItem", "开始录象"},
          {"PlayRecordingItem", "播放录象"},
          {nullptr, nullptr},
          {"FullScreenShotItem", "全屏截图"},
          {"WindowShotItem", "窗口截图"},
          {"RegionShotItem", "选取截图"},
          {nullptr, nullptr},
          {"ExitItem", "退出程序"}}},
        {"PictureMenu",
         "图片操作",
         {{"ImageEditorItem", "图片处理"},
          {nullptr, nullptr},
          {"SavePictureItem", "保存图片"},
          {"ClearPictureItem", "清除图片"}}},
        {"SettingsMenu",
         "程序设置",
         {{"SoundOptionsItem", "录音选项"},
          {nullptr, nullptr},
          {"SaveOptionsItem", "保存选项"},
          {nullptr, nullptr},
          {"HotkeyOptionsItem", "热键选项"}}},
        {"HelpMenu", "帮助", {{"AboutItem", "关于"}}},
    };
    // The menu bar's actions are its menus in order, and each one carries the QMenu.
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(expected[m].name);
        QMenu* menu = menus[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), expected[m].name);
        EXPECT_EQ(menu->title(), QString::fromUtf8(expected[m].title));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), int(expected[m].items.size()));
        for (int i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            const MenuRow& row = expected[m].items[i];
            EXPECT_EQ(items[i]->isSeparator(), row.name == nullptr);
            if (!row.name) continue;
            EXPECT_EQ(items[i]->objectName(), row.name);
            EXPECT_EQ(items[i]->text(), QString::fromUtf8(row.caption));
            EXPECT_TRUE(items[i]->isEnabled());
        }
    }
}

// Runs `open`, which must show the about window modally, and closes it once it is up.
void ExpectAboutWindowOpensModal(const std::function<void()>& open) {
    // `open` is expected to block in the about window's modal loop, so the checks run from a 20 ms
    // timer that polls the active modal widget. Ticks before the window appears return early.
    // Closing it ends the loop and lets `open` return, and `seen` stays false if `open` returned
    // without the window ever showing.
    bool seen = false;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
        if (!about) return;
        seen = true;
        EXPECT_EQ(about->windowTitle(), QStringLiteral("关于"));
        // The window has no parent and is application modal.
        EXPECT_EQ(about->parentWidget(), nullptr);
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        about->close();
    });
    // Keeps a broken test from hanging in the modal loop.
    QTimer guard;
    guard.setSingleShot(true);
    // After 5 seconds this closes any about window still open, so a failing test returns instead
    // of waiting forever.
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<AboutWindow*>(w)) w->close();
    });
    probe.start();
    guard.start(5000);
    open();
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, AboutOpensModalFromToolbarAndMenu) {
    start();
    // Index 14 is the about entry in kExpectedToolbar. The menu path finds its item by object name
    // instead.
    auto* aboutButton =
        qobject_cast<QToolButton*>(window.mainToolbar()->widgetForAction(window.mainToolbar()->actions()[14]));
    ASSERT_NE(aboutButton, nullptr);
    ExpectAboutWindowOpensModal([&] { aboutButton->click(); });
    auto* aboutItem = window.findChild<QAction*>("AboutItem");
    ASSERT_NE(aboutItem, nullptr);
    ExpectAboutWindowOpensModal([&] { aboutItem->trigger(); });
}

TEST_F(MainWindowTest, SeparatorsAndUnbuiltCommandsDoNothing) {
    start();
    // Only the separator indices are passed. None of them may open a modal window or close the
    // main window.
    for (int index : {2, 6, 9, 11, 13}) window.OnMainToolbarButton(index);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, ClosingUnloadsTheCaptureOverlay) {
    start();
    // A parentless top-level widget, held through QPointer so that its deletion can be seen.
    QPointer<QWidget> overlay = new QWidget(nullptr, Qt::FramelessWindowHint);
    overlay->show();
    window.setCaptureOverlay(overlay);
    window.close();
    // Closing must drop the window's reference and hide the overlay. The overlay is deleted later,
    // not at once, so it is still alive here.
    EXPECT_EQ(window.captureOverlay(), nullptr);
    ASSERT_FALSE(overlay.isNull());
    EXPECT_FALSE(overlay->isVisible());
    // Runs pending deleteLater calls without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());  // unloaded: the window is gone, not just hidden
}

TEST_F(MainWindowTest, ClosingWithoutAnOverlayOnlyClosesTheWindow) {
    start();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.captureOverlay(), nullptr);
}

// Ends the process through the window's exit command; the parent checks the exit code and that
// the exit routine ran once.
TEST_F(MainWindowTest, ExitProgramEndsWithCodeZeroAndReleasesTheRecordOnce) {
    // With this style the child process starts the test binary again and runs only this test,
    // fixture and body from the start, which is why the trace path travels through the
    // environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this test again from the start: it inherits the parent's trace file
    // through the environment rather than making one of its own.
    if (!qEnvironmentVariableIsSet("VEXCAP_EXIT_TRACE")) {
        // Only the parent sets the variable, and the child inherits it.
        qputenv("VEXCAP_EXIT_TRACE", folder.file("exit.trace").toLocal8Bit());
    }
    const QString trace = qEnvironmentVariable("VEXCAP_EXIT_TRACE");
    start();
    // In the child: register ReleaseGlobals as the exit routine, give undoPicture ten bytes to
    // release, then call ExitProgram, which must end with code 0; the empty pattern accepts any
    // error output. The parent then expects the trace to hold exactly one ReleaseGlobals line.
    EXPECT_EXIT(
        {
            RegisterExitRoutine(ReleaseGlobals);
            Globals().undoPicture.assign(10, 1);
            window.ExitProgram();
        },
        testing::ExitedWithCode(0), "");
    // Cleared so that later tests in the parent don't inherit the trace path.
    qunsetenv("VEXCAP_EXIT_TRACE");
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "ReleaseGlobals\n");
}

}  // namespace
