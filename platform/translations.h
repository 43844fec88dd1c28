#pragma once
// Qt's own texts (dialog buttons, file dialogs, their questions) in Simplified Chinese.
#include <QString>

// Where Qt keeps its translations on this system.
QString QtTranslationsFolder();

// Makes Qt speak Simplified Chinese in this program whatever the system's locale: loads Qt's
// translations from `folder` and makes Chinese the default locale. False when they are not
// there (the player also runs on machines without them): Qt's texts then stay English and the
// program goes on.
bool UseChineseQtTexts(const QString& folder = QtTranslationsFolder());
