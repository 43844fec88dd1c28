#pragma once
// File dialog filters written as "description|patterns|description|patterns|..." (patterns
// separated by ";"), in the form Qt's file dialog takes: "description (patterns)" each.
#include <QString>
#include <QStringList>

QStringList DialogNameFilters(const QString& filterText);
