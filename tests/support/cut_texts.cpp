/*
 * Measures each visible text control in a window against the room its style gives it, and checks
 * that each control lies inside its parents. CutTexts walks every descendant widget, sends it to
 * the check for its kind, and each check appends a CutText when the measured text is larger than
 * the room in either dimension. Describe then turns the gathered list into readable lines.
 */
#include "support/cut_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QtMath>
#include <QTextStream>

namespace {

// Gives, for example, "QLabel title" for a QLabel whose object name is "title".
QString Name(const QWidget& w) {
    return QString::fromLatin1(w.metaObject()->className()) + QLatin1Char(' ') + w.objectName();
}

// Either dimension alone is enough: text 120x14 in room 130x12 is cut because 14 > 12.
void Check(std::vector<CutText>& out, const QWidget& w, const QString& text, QSize textSize, QRect room) {
    if (textSize.width() > room.width() || textSize.height() > room.height()) {
        out.push_back({Name(w), text, textSize, room.size()});
    }
}

void CheckLabel(std::vector<CutText>& out, const QLabel& label) {
    if (label.text().isEmpty()) return;
    const int m = label.margin();
    // The margin comes off all four sides, so a 100x20 contents rect with margin 2 leaves 96x16.
    const QRect room = label.contentsRect().adjusted(m, m, -m, -m);
    // AutoText counts as rich only when Qt::mightBeRichText guesses markup, matching how QLabel
    // itself decides.
    if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
        QTextDocument document;
        // With a zero document margin, the laid-out size is the text alone and can be compared
        // with the room directly.
        document.setDocumentMargin(0);
        document.setDefaultFont(label.font());
        document.setHtml(label.text());
        // Without word wrap, the document keeps its natural width, so one long line shows up as
        // too wide.
        if (label.wordWrap()) document.setTextWidth(room.width());
        const QSizeF size = document.size();
        Check(out, label, document.toPlainText(), {qCeil(size.width()), qCeil(size.height())}, room);
        return;
    }
    // The label's own alignment and wrap flags are passed so that boundingRect breaks lines the
    // way the label draws them.
    int flags = int(label.alignment()) | Qt::TextExpandTabs;
    if (label.wordWrap()) flags |= Qt::TextWordWrap;
    const QRect needed = label.fontMetrics().boundingRect(room, flags, label.text());
    Check(out, label, label.text(), needed.size(), room);
}

// Drops mnemonic ampersands but keeps a doubled one as a literal: "&Save && Quit" becomes "Save &
// Quit". The 0x1 placeholder stops the single-& removal from eating the pair.
QString Shown(QString text) {
    text.replace(QLatin1String("&&"), QChar(0x1));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(0x1), QLatin1Char('&'));
}

void CheckButton(std::vector<CutText>& out, const QAbstractButton& button, QStyle::SubElement contents) {
    if (button.text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    // The room is the style's contents sub-element for the button, so it already leaves out the
    // box, indicator and icon space that the style reserves.
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QFontMetricsF metrics(button.font());
    // Width is measured on the shown text, without mnemonic marks, and height is one line of the
    // font.
    Check(out, button, button.text(), {qCeil(metrics.horizontalAdvance(Shown(button.text()))), qCeil(metrics.height())}, room);
}

void CheckCombo(std::vector<CutText>& out, const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    // The style draws the current item one pixel inside the edit field.
    const QRect room = combo.style()
                           ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
                           .adjusted(1, 0, -1, 0);
    const QFontMetricsF metrics(combo.font());
    // Every item is checked, not only the current one, because any of them can be selected and
    // shown in the edit field.
    for (int i = 0; i < combo.count(); ++i) {
        const QString item = combo.itemText(i);
        Check(out, combo, item, {qCeil(metrics.horizontalAdvance(item)), qCeil(metrics.height())}, room);
    }
}

// A control reaching past the edge of a parent is cut there.
void CheckInsideParents(std::vector<CutText>& out, const QWidget& control, const QWidget& window) {
    // The control's rect is shifted into each ancestor's coordinates in turn; a control at (5, 5)
    // in a group box at (10, 0) is tested at (5, 5) in the box and then at (15, 5) in the box's
    // parent. The walk stops after the window's direct child, and only the first parent that cuts
    // is reported.
    QRect place = control.rect();
    const QWidget* child = &control;
    for (const QWidget* parent = control.parentWidget(); parent && child != &window;
         child = parent, parent = parent->parentWidget()) {
        place.translate(child->pos());
        if (!parent->rect().contains(place)) {
            out.push_back({Name(control) + QStringLiteral(" outside ") + Name(*parent), {}, place.size(), parent->size()});
            return;
        }
    }
}

bool IsTextControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w);
}

}  // namespace

std::vector<CutText> CutTexts(const QWidget& window) {
    std::vector<CutText> out;
    // findChildren is recursive, so controls nested in group boxes and pages are included.
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        // Other button kinds, such as tool buttons, get the parent check but no text check,
        // because no branch below matches them.
        if (IsTextControl(w)) CheckInsideParents(out, *w, window);
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            CheckLabel(out, *label);
        } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            CheckButton(out, *push, QStyle::SE_PushButtonContents);
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
            CheckButton(out, *radio, QStyle::SE_RadioButtonContents);
        } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
            CheckButton(out, *check, QStyle::SE_CheckBoxContents);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            CheckCombo(out, *combo);
        }
    }
    return out;
}

// Prints each entry as, for example: QLabel title "Hello": text 120x14 in room 100x14.
QString Describe(const std::vector<CutText>& cut) {
    QString text;
    QTextStream s(&text);
    for (const CutText& c : cut) {
        s << c.control << " \"" << c.text << "\": text " << c.textSize.width() << "x" << c.textSize.height()
          << " in room " << c.room.width() << "x" << c.room.height() << "\n";
    }
    return text;
}
