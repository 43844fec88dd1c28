// vexcap-snapshot-tool: writes what the screen services see, for scripts that compare it with an
// independent capture.
//   snapshot FILE.bmp            the whole screen (ScreenSnapshot)
//   area X Y W H FILE.bmp        a rectangle (ScreenArea), written as PictureBytes
//   size                         prints "WIDTH HEIGHT"
//   mouse                        prints "X Y"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/screen.h"

namespace {

bool WriteFile(const char* path, const PictureBytes& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

int Usage() {
    std::fprintf(stderr, "usage: snapshot FILE | area X Y W H FILE | size | mouse\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "snapshot" && argc == 3) {
        const PictureBytes bytes = ScreenSnapshot();
        if (bytes.empty()) {
            std::fprintf(stderr, "no screen\n");
            return 1;
        }
        return WriteFile(argv[2], bytes) ? 0 : 1;
    }
    if (command == "area" && argc == 7) {
        const QImage image = ScreenArea(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        if (image.isNull()) return 1;
        return WriteFile(argv[6], ImageToPictureBytes(image)) ? 0 : 1;
    }
    if (command == "size" && argc == 2) {
        std::printf("%d %d\n", ScreenWidth(), ScreenHeight());
        return 0;
    }
    if (command == "mouse" && argc == 2) {
        std::printf("%d %d\n", MouseX(), MouseY());
        return 0;
    }
    return Usage();
}
