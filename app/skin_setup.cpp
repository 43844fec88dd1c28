#include "app/skin_setup.h"

#include "platform/files.h"
#include "platform/library.h"
#include "skin/embedded_skins.h"

namespace {
using AttachRes = int (*)(const unsigned char*, int, const char*, int, int, int);
}

QString SkinEnginePath() { return ProgramFolder() + QStringLiteral("/SkinH_EL.dll"); }

void EnsureSkinEngineFile() {
    const QString path = SkinEnginePath();
    if (FileExists(path)) return;
    // Whole or not at all: a cut engine left by a full disk would be found at every later start.
    WriteWholeFileAtomically(path, SkinEngineImage());
}

int ApplyEmbeddedSkin(int n) {
    EnsureSkinEngineFile();
    // Only the engine this program carries is loaded, by its full path: whatever else lies there
    // (a cut or damaged copy, another library) could end the program in the loader at every start.
    const auto attach = reinterpret_cast<AttachRes>(
        LoadCarriedLibrarySymbol(SkinEnginePath(), SkinEngineImage(), "SkinH_AttachRes"));
    if (!attach) return -1;
    const ByteBlock data = EmbeddedSkin(n);
    return attach(data.empty() ? nullptr : data.data(), static_cast<int>(data.size()), "", 0, 0, 0);
}
