// Message boxes: icons, buttons, titles and the answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/messages.h"

namespace {

// What the box displayed, filled in by AnswerNextBox just before it answers, so the test can
// compare it once ShowMessage has returned.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the next message box with `button` (or Escape when it is NoButton), noting what it showed.
void AnswerNextBox(QMessageBox::StandardButton button, Seen& seen) {
    // The zero-delay timer can only fire from a running event loop, so it fires from the modal
    // box's loop while ShowMessage is still waiting. By then the box is the active modal widget.
    // `seen` is captured by reference and must outlive the answer.
    QTimer::singleShot(0, [button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns from this lambda only, not from the test.
        ASSERT_NE(box, nullptr);
        // Recorded before answering, while the box still shows its title, text, icon and buttons.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        if (button == QMessageBox::NoButton) {
            box->reject();  // Escape or the title bar's close button
        } else {
            // The case table presses only buttons that the expected button set contains.
            box->button(button)->click();
        }
    });
}

}  // namespace

TEST(ShowMessage, IconsButtonsTitlesAndAnswers) {
    // The cases with an empty title expect this name as the window title.
    QCoreApplication::setApplicationName("vexcap-test");
    // `flags` and `title` go to ShowMessage. `press` is the answer given. `icon`, `buttons` and
    // `shownTitle` are what the box should show, and `answer` is what ShowMessage should return.
    struct Case {
        int flags;
        QString title;
        QMessageBox::StandardButton press;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QString shownTitle;
        int answer;
    };
    const QMessageBox::StandardButtons okOnly = QMessageBox::Ok;
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    // As the table reads: flags 16 shows Critical and 64 shows Information, both with Ok only.
    // Flags 33 shows Question with Ok and Cancel, answering 0 for Ok and 1 for Cancel or Escape.
    // On an Ok-only box, Escape still answers 0.
    const Case cases[] = {
        {0, {}, QMessageBox::Ok, QMessageBox::NoIcon, okOnly, "vexcap-test", 0},
        {16, QString::fromUtf8("错误"), QMessageBox::Ok, QMessageBox::Critical, okOnly, QString::fromUtf8("错误"), 0},
        {33, QString::fromUtf8("询问"), QMessageBox::Ok, QMessageBox::Question, okCancel, QString::fromUtf8("询问"), 0},
        {33, QString::fromUtf8("询问"), QMessageBox::Cancel, QMessageBox::Question, okCancel, QString::fromUtf8("询问"), 1},
        {33, {}, QMessageBox::NoButton, QMessageBox::Question, okCancel, "vexcap-test", 1},
        {64, {}, QMessageBox::Ok, QMessageBox::Information, okOnly, "vexcap-test", 0},
        {64, {}, QMessageBox::NoButton, QMessageBox::Information, okOnly, "vexcap-test", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " press " << c.press);
        Seen seen;
        // Must be queued before ShowMessage, which does not return until the box is closed.
        AnswerNextBox(c.press, seen);
        const QString text = QString::fromUtf8("您还没有关闭当前窗口呢");
        EXPECT_EQ(ShowMessage(text, c.flags, c.title), c.answer);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.title, c.shownTitle);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
    }
}

TEST(WaitCursor, ShowsBetweenTheTwoCalls) {
    // The check needs a clean cursor stack at the start, so an earlier test must not leave an
    // override behind.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    SetWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RestoreCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    RestoreCursor();  // one restore too many does nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Not a stack: one restore ends a doubled wait.
    SetWaitCursor();
    SetWaitCursor();
    RestoreCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ProcessEvents, RunsPendingHandlers) {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    // The timer above runs only if ProcessEvents lets the event loop handle it.
    ProcessEvents();
    EXPECT_TRUE(ran);
}
