#pragma once
// At start the recorder compares its version text with the one published on the maker's site
// and opens the site's home page when they differ.
#include <QString>
#include <functional>

#include "platform/bytes.h"

class QObject;

inline const QString kVersionPath = QStringLiteral("/hvb/PIKVORN.dll");
inline const QString kHomePagePath = QStringLiteral("/hvb");

// The site's host ("name" or "name:port"): the environment variable VEXCAP_UPDATE_HOST, else the
// host chosen when the program was built. Empty means no site is known and no check is made.
QString UpdateHost();

// True when the published text differs from our own, compared exactly (a failed read gives
// no bytes, which differ from any non-empty version).
bool VersionDiffers(const QString& ownVersion, ByteView published);

struct UpdateCheckServices {
    std::function<ByteBlock(const QString&)> read;   // HTTP read of an address; any thread
    std::function<bool(const QString&)> openUrl;     // the browser; the receiver's thread
};

// Reads http://HOST/hvb/PIKVORN.dll and gives http://HOST/hvb when it differs from ownVersion,
// else an empty text (also when there is no host, without reading).
QString UpdatePageToOpen(const QString& ownVersion, const QString& host,
                         const std::function<ByteBlock(const QString&)>& read);

// Makes the check on a thread of its own and returns at once, so that a slow or silent server
// never holds up the windows. When the page is to be opened, it is opened on `receiver`'s thread;
// not at all once `receiver` is gone.
void StartUpdateCheck(QObject* receiver, const QString& ownVersion, const QString& host,
                      const UpdateCheckServices& services);
// The same with the real network and browser.
void StartUpdateCheck(QObject* receiver, const QString& ownVersion);
