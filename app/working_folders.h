#pragma once
// The folders the recorder keeps beside itself, made at start when missing.
#include <QString>

inline const QString kRecordingsFolderName = QStringLiteral("录象文件");
inline const QString kShotsFolderName = QStringLiteral("截屏文件");
