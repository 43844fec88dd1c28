#include "app/update_check.h"

#include "platform/net.h"
#include "platform/text.h"

#ifndef VEXCAP_UPDATE_HOST
#define VEXCAP_UPDATE_HOST ""
#endif

QString UpdateHost() {
    const QByteArray fromEnvironment = qgetenv("VEXCAP_UPDATE_HOST");
    if (!fromEnvironment.isEmpty()) return QString::fromUtf8(fromEnvironment);
    return QStringLiteral(VEXCAP_UPDATE_HOST);
}

bool VersionDiffers(const QString& ownVersion, ByteView published) {
    const QByteArray bytes(reinterpret_cast<const char*>(published.data()),
                           static_cast<qsizetype>(published.size()));
    return ToText(bytes) != ownVersion;
}

void RunUpdateCheck(const QString& ownVersion, const QString& host, const UpdateCheckServices& services) {
    if (host.isEmpty()) return;
    const QString site = QStringLiteral("http://") + host;
    const ByteBlock published = services.read(site + kVersionPath);
    if (VersionDiffers(ownVersion, published)) services.openUrl(site + kHomePagePath);
}

void RunUpdateCheck(const QString& ownVersion) {
    RunUpdateCheck(ownVersion, UpdateHost(),
                   {[](const QString& url) { return HttpReadFile(url); },
                    [](const QString& url) { return OpenUrl(url); }});
}
