#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool UseChineseQtTexts(const QString& folder) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    auto translator = std::make_unique<QTranslator>(app);
    // The exact file only: QTranslator would otherwise fall back to a less specific one.
    if (!translator->load(QStringLiteral("qtbase_zh_CN.qm"), folder, QStringLiteral("\x01")) ||
        translator->isEmpty()) {
        return false;
    }
    QCoreApplication::installTranslator(translator.release());  // owned by the application
    return true;
}
