// Registers one hotkey (F10 unless a virtual-key number is given) and reports on stdout:
// "registered <id> active|inactive", then "hotkey <id>" for every press. Reads commands on
// stdin: "unregister" releases the key, "quit" ends the program.
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/hotkeys.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("hotkey probe");
    window.resize(200, 100);
    window.show();
    const int virtualKey = argc > 1 ? std::stoi(argv[1]) : kVkF10;
    const quintptr handle = window.winId();
    const int id = RegisterHotkey(handle, 0, virtualKey);
    HookWindowMessage(handle, kHotkeyMessage, [](quintptr, int message, quintptr wParam, quintptr) {
        std::printf("hotkey %d message %d\n", static_cast<int>(wParam), message);
        std::fflush(stdout);
        return 1;
    });
    std::printf("registered %d %s\n", id, HotkeyIsActive(id) ? "active" : "inactive");
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            app.quit();
        } else if (line == "unregister") {
            std::printf("unregistered %d\n", UnregisterHotkey(handle, id) ? 1 : 0);
            std::fflush(stdout);
        }
    });
    return app.exec();
}
