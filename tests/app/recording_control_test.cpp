// Recording control on a plain window with a scripted screen and sound: the states a recording
// goes through, how it is stopped, and that a file being finished is waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "app/global_state.h"
#include "app/processing_window.h"
#include "app/recording_control.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "recording_format/recording_reader.h"
#include "support/test_util.h"

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 10;

// A small screen whose top-left pixel counts the passes, taken at most every 2 ms so that a
// recording of a second stays small.
class CountingScreen : public ScreenSource {
public:
    bool pointer(int& x, int& y) override {
        x = 3;
        y = 4;
        return true;
    }
    bool snapshotInto(PictureBytes& out) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        out = MakePictureBytes(kWidth, kHeight);
        out[54 + std::size_t(PictureStride(kWidth)) * (kHeight - 1)] = std::uint8_t(++passes_);
        return true;
    }

private:
    int passes_ = 0;
};

// Remembers, for each start, whether the file of the recording before is complete by then.
struct SoundLog {
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> packs{0};
    std::atomic<int> scratchRemovals{0};
    std::vector<bool> previousCompleteAtStart;
    QString previousFile;
    int firstPackDelayMs = 0;  // the first recording takes this long to finish
};

bool EndsWithTrailer(const QString& path) {
    const ByteBlock file = ReadWholeFile(path);
    const ByteView trailer = TrailerBlob();
    return file.size() > trailer.size() && std::equal(trailer.begin(), trailer.end(), file.end() - trailer.size());
}

class LoggingSound : public SoundStep {
public:
    explicit LoggingSound(SoundLog& log) : log_(log) {}
    void start() override {
        ++log_.starts;
        if (!log_.previousFile.isEmpty()) log_.previousCompleteAtStart.push_back(EndsWithTrailer(log_.previousFile));
    }
    void stop() override { ++log_.stops; }
    bool pack(const std::function<bool(ByteView)>& write) override {
        if (log_.packs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(log_.firstPackDelayMs));
        ++log_.packs;
        return write(CompressBytes(ByteBlock(100, 7)));
    }
    void removeScratch() override { ++log_.scratchRemovals; }

private:
    SoundLog& log_;
};

ByteBlock PlayerStandIn() {
    ByteBlock image(64, 0x90);
    AppendBytes(image, RecordingMarker());
    return image;
}

class RecordingControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Globals().isRecording = 0;
        window.resize(300, 200);
        window.show();
        RecordingControl::Parts parts;
        parts.recordingsFolder = dir.file("录象文件");
        parts.askFileName = [this](QWidget*, const QString& folder) {
            askedIn = folder;
            return nextName;
        };
        parts.screen = std::make_unique<CountingScreen>();
        parts.sound = std::make_unique<LoggingSound>(sound);
        parts.playerImage = player;
        parts.bufferBytes = 4096;
        parts.screenWidth = [] { return kWidth; };
        parts.screenHeight = [] { return kHeight; };
        control = std::make_unique<RecordingControl>(&window, std::move(parts));
    }
    void TearDown() override { control.reset(); }

    void send(QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(&window, &event);
    }

    // Starts a recording into `name`, lets it run a little, and returns the finished signal spy.
    void startInto(const QString& name) {
        nextName = name;
        control->StartRecording();
    }

    bool waitFinished(QSignalSpy& spy) { return spy.count() > 0 || spy.wait(10000); }

    ScratchDir dir;
    QWidget window;
    SoundLog sound;
    ByteBlock player = PlayerStandIn();
    QString nextName;
    QString askedIn;
    std::unique_ptr<RecordingControl> control;
};

TEST_F(RecordingControlTest, CancellingTheDialogStartsNothing) {
    startInto(QString());
    EXPECT_EQ(askedIn, dir.file("录象文件"));
    EXPECT_TRUE(QDir(dir.file("录象文件")).exists());  // created before the dialog opens
    EXPECT_EQ(Globals().isRecording, 0);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(control->blinkTimer().isActive());
    EXPECT_FALSE(control->recorderRunning());
    EXPECT_EQ(sound.starts, 0);
}

TEST_F(RecordingControlTest, ActivatingTheWindowStopsTheRecordingAndTheFileIsFinished) {
    QSignalSpy finished(control.get(), &RecordingControl::recordingFinished);
    const QString path = dir.file("录象文件/first.exe");
    startInto(path);
    EXPECT_EQ(Globals().isRecording, 1);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(control->blinkTimer().isActive());
    EXPECT_EQ(control->blinkTimer().interval(), 100);
    EXPECT_TRUE(control->recorderRunning());
    EXPECT_EQ(sound.starts, 1);

    // Activations left over from the menu and the file dialog, in whatever order a busy display
    // hands them out, do not stop it while the window system has not minimised the window yet.
    for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        send(type);
        EXPECT_EQ(Globals().isRecording, 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Once the window system has minimised the window, coming back stops it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Globals().isRecording, 1);
    send(QEvent::WindowActivate);
    EXPECT_EQ(Globals().isRecording, 0);
    EXPECT_EQ(Globals().stopRequested, 1);
    EXPECT_FALSE(control->blinkTimer().isActive());
    EXPECT_FALSE(window.testAttribute(Qt::WA_SetWindowIcon));

    ASSERT_TRUE(waitFinished(finished));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(control->recorderRunning());
    EXPECT_EQ(sound.packs, 1);
    EXPECT_EQ(sound.scratchRemovals, 1);
    EXPECT_EQ(control->processingWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const ByteBlock file = ReadWholeFile(path);
    RecordingReader reader(file);
    ASSERT_TRUE(reader.isRecording());
    RebuildSummary summary;
    EXPECT_TRUE(RebuildRecording(reader, [](const FrameHeader&, const ScreenPicture&) {}, &summary).ok());
    EXPECT_GT(summary.frames, 3u);
    EXPECT_EQ(summary.tail.width(), kWidth);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0100, 0100u);

    // Activating again does nothing more.
    send(QEvent::WindowDeactivate);
    send(QEvent::WindowActivate);
    EXPECT_EQ(Globals().isRecording, 0);
}

TEST_F(RecordingControlTest, StopWhileNotRecordingDoesNothing) {
    Globals().stopRequested = 0;
    window.setWindowIcon(RecordingIcon());
    control->StopRecording();
    send(QEvent::WindowDeactivate);
    send(QEvent::WindowActivate);
    EXPECT_EQ(Globals().stopRequested, 0);
    EXPECT_TRUE(window.testAttribute(Qt::WA_SetWindowIcon));
}

TEST_F(RecordingControlTest, TheIconBlinksStartingWithNone) {
    window.setWindowIcon(RecordingIcon());
    const bool expected[] = {false, true, false, true};
    for (bool shown : expected) {
        control->BlinkRecordingIcon();
        EXPECT_EQ(window.testAttribute(Qt::WA_SetWindowIcon), shown);
    }
    const QPixmap icon = RecordingIcon().pixmap(16, 16);
    EXPECT_EQ(icon.size(), QSize(16, 16));
}

TEST_F(RecordingControlTest, ANewRecordingWaitsUntilThePreviousFileIsComplete) {
    QSignalSpy finished(control.get(), &RecordingControl::recordingFinished);
    sound.firstPackDelayMs = 400;
    const QString first = dir.file("录象文件/one.exe");
    startInto(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    control->StopRecording();
    sound.previousFile = first;
    startInto(dir.file("录象文件/two.exe"));  // returns once the second has started
    EXPECT_EQ(sound.previousCompleteAtStart, std::vector<bool>{true});
    EXPECT_EQ(Globals().isRecording, 1);
    control->finishBeforeExit();
    EXPECT_FALSE(control->recorderRunning());
    EXPECT_EQ(Globals().isRecording, 0);
    EXPECT_TRUE(EndsWithTrailer(first));
    EXPECT_TRUE(EndsWithTrailer(dir.file("录象文件/two.exe")));
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(RecordingControlTest, EndingTheProgramWaitsForTheFile) {
    const QString path = dir.file("录象文件/end.exe");
    startInto(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    control->finishBeforeExit();
    EXPECT_FALSE(control->recorderRunning());
    EXPECT_TRUE(EndsWithTrailer(path));
    // Also when the control goes away without being asked.
    startInto(dir.file("录象文件/gone.exe"));
    control.reset();
    EXPECT_TRUE(EndsWithTrailer(dir.file("录象文件/gone.exe")));
}

TEST_F(RecordingControlTest, AFileThatCannotBeWrittenIsReportedAndTheRecordingEnds) {
    QSignalSpy finished(control.get(), &RecordingControl::recordingFinished);
    MessageBoxAnswerer answerer(QMessageBox::Ok);  // the error box
    const QString path = dir.file("missing/rec.exe");
    startInto(path);
    ASSERT_TRUE(waitFinished(finished));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_EQ(answerer.seen.back().title, QStringLiteral("错误"));
    EXPECT_TRUE(answerer.seen.back().text.contains(path)) << answerer.seen.back().text.toStdString();
    EXPECT_EQ(Globals().isRecording, 0);
    EXPECT_FALSE(control->blinkTimer().isActive());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(sound.stops, 1);
    EXPECT_EQ(sound.packs, 0) << "no file to pack the sound into";
}

// The end of the program by a termination signal: nobody is there to answer a box, so the
// recording's error goes to the error output and the end is not held up.
TEST_F(RecordingControlTest, AnEndWithNobodyToAnswerAsksNothing) {
    QSignalSpy finished(control.get(), &RecordingControl::recordingFinished);
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    startInto(dir.file("missing/rec.exe"));
    control->askNothingMore();
    control->finishBeforeExit();
    EXPECT_FALSE(control->recorderRunning());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(answerer.seen.empty()) << answerer.seen.front().text.toStdString();
    EXPECT_EQ(Globals().isRecording, 0);
}

TEST(ProcessingWindowTest, Layout) {
    ProcessingWindow window;
    EXPECT_EQ(window.size(), QSize(209, 68));
    // No caption text; an empty title would show the program's name instead.
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.windowTitle().trimmed().isEmpty());
    // In its place, grown to its text where the font needs more room.
    EXPECT_EQ(window.label()->pos(), QPoint(35, 27));
    EXPECT_GE(window.label()->width(), 139);
    EXPECT_GE(window.label()->height(), 14);
    EXPECT_LE(window.label()->sizeHint().height(), window.label()->height());
    EXPECT_EQ(window.label()->text(), QString("录象文件处理中请稍侯..."));
}

}  // namespace
