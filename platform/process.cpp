#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>

bool RunFile(const QString& file) {
    if (file.isEmpty()) return false;
    // The absolute name, so that a bare file name is never looked up on the search path.
    const QFileInfo info(file);
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}
