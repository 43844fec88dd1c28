/*
 * Writes the skin engine image carried in the program into a temporary folder, loads it as a
 * library and hands it one embedded skin. The folder and library are static, so the file is
 * written again only while the library is not loaded.
 */
#include "support/carried_skin.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include "skin/embedded_skins.h"

int AttachCarriedSkin(int number) {
    using AttachRes = int (*)(const unsigned char*, int, const char*, int, int, int);
    // Written and loaded once per test program; the library stays loaded until it ends.
    static QTemporaryDir dir;
    static QLibrary engine;
    if (!engine.isLoaded()) {
        const QString path = dir.filePath(QStringLiteral("SkinH_EL.dll"));
        QFile file(path);
        const ByteView image = SkinEngineImage();
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size())) != qint64(image.size())) {
            return -1;
        }
        file.close();
        engine.setFileName(path);
    }
    // QLibrary::resolve loads the library from the file name set above on first use; a failed load
    // or a missing entry both give null and so -1.
    const auto attach = reinterpret_cast<AttachRes>(engine.resolve("SkinH_AttachRes"));
    if (!attach) return -1;
    const ByteBlock skin = EmbeddedSkin(number);
    return attach(skin.empty() ? nullptr : skin.data(), int(skin.size()), "", 0, 0, 0);
}
