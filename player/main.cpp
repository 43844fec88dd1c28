// The recording player: the program at the head of every recording. It plays the recording
// appended to its own file; it takes no command line.
#include <QApplication>

#include "platform/program.h"
#include "platform/translations.h"
#include "player/panel_art.h"
#include "player/player_globals.h"
#include "player/player_start.h"
#include "player/player_window.h"

int main(int, char** argv) {
    InitPlayerGlobals();
    RegisterExitRoutine(ReleasePlayerGlobals);

    // One recorded pixel is one screen pixel, whatever the desktop's scaling: neither the
    // screen's density nor the factors a desktop sets for Qt programs may scale the window.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // The arguments are not ours to read (nor the toolkit's): only the program name is passed on.
    int argc = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication app(argc, arguments);
    QApplication::setApplicationName(QStringLiteral("播放器"));
    UseChineseQtTexts();  // without them on this machine, Qt's few texts stay English
    QApplication::setWindowIcon(PlayerIcon());

    PlayerWindow window;
    OnPlayerCreated(window);
}
