#pragma once
// Finds texts that their controls cut off: the text's size in the control's font against the room
// the control's style gives it. Independent of the program's own fitting code.
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

struct CutText {
    QString control;  // class and object name
    QString text;
    QSize textSize;
    QSize room;
};

// Every label, push button, check box, radio button and combo box item shown in `window` whose
// text is wider or taller than its control's room for it, or whose control sticks out of one of
// its parents (which would cut it). Show the window first, so that its layouts have run.
std::vector<CutText> CutTexts(const QWidget& window);

// One line per cut text, for a failure message.
QString Describe(const std::vector<CutText>& cut);
