#pragma once
// Hand-placed controls whose text needs more room, with the font at hand, than their layout gave
// them: they keep their place and grow.
#include <QSize>

class QWidget;

// The size `control` needs to show its whole text with its current font and style: a label,
// button, check box, radio button or combo box; an empty size for any other widget or one that
// shows no text.
QSize TextControlSize(const QWidget& control);

// Grows every hand-placed text control inside `window` (those that no layout sizes) to
// TextControlSize, keeping its top left corner; each parent up to the window itself grows with
// it, keeping the room it had beside the control. Controls that already fit are left alone.
void GrowControlsToText(QWidget& window);
