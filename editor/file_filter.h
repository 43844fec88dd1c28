#pragma once
// File dialog filters written as "description|patterns|description|patterns" (patterns split
// by ";"), turned into Qt's "description (patterns);;..." form.
#include <QString>

QString QtFileFilter(const QString& filter);
