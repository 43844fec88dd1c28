#include "app/skin_setup.h"

#include <QLibrary>

#include "platform/files.h"
#include "skin/embedded_skins.h"

namespace {
using AttachRes = int (*)(const unsigned char*, int, const char*, int, int, int);
}

QString SkinEnginePath() { return ProgramFolder() + QStringLiteral("/SkinH_EL.dll"); }

void EnsureSkinEngineFile() {
    const QString path = SkinEnginePath();
    if (FileExists(path)) return;
    WriteWholeFile(path, SkinEngineImage());
}

int ApplyEmbeddedSkin(int n) {
    EnsureSkinEngineFile();
    // Loaded once by its full path, never through the library search path.
    static QLibrary engine(SkinEnginePath());
    const auto attach = reinterpret_cast<AttachRes>(engine.resolve("SkinH_AttachRes"));
    if (!attach) return -1;
    const ByteBlock data = EmbeddedSkin(n);
    return attach(data.empty() ? nullptr : data.data(), static_cast<int>(data.size()), "", 0, 0, 0);
}
