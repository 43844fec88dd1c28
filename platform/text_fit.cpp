#include "platform/text_fit.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolBar>
#include <QtMath>
#include <algorithm>

namespace {

// A button's text as drawn: "&&" shows one ampersand, a single one marks the shortcut.
QString ShownText(QString text) {
    text.replace(QLatin1String("&&"), QChar(0x1));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The size `button` needs for its text: the style's room for the label, plus what the text lacks.
QSize ButtonSize(const QAbstractButton& button, QStyle::SubElement contents) {
    if (button.text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QFontMetricsF metrics(button.font());
    int textWidth = qCeil(metrics.horizontalAdvance(ShownText(button.text())));
    if (!button.icon().isNull()) textWidth += button.iconSize().width() + 4;
    return button.size() + QSize(std::max(0, textWidth - room.width()), std::max(0, qCeil(metrics.height()) - room.height()));
}

// The same for the widest item of a combo box, drawn one pixel inside the edit field.
QSize ComboSize(const QComboBox& combo) {
    if (combo.count() == 0) return {};
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect room =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).adjusted(1, 0, -1, 0);
    const QFontMetricsF metrics(combo.font());
    int textWidth = 0;
    for (int i = 0; i < combo.count(); ++i) textWidth = std::max(textWidth, qCeil(metrics.horizontalAdvance(combo.itemText(i))));
    return combo.size() + QSize(std::max(0, textWidth - room.width()), std::max(0, qCeil(metrics.height()) - room.height()));
}

QSize LabelSize(const QLabel& label) {
    if (label.text().isEmpty()) return {};
    if (label.wordWrap()) return {label.width(), label.heightForWidth(label.width())};
    return label.sizeHint();
}

// Whether `widget` is sized by its parent: a layout, a stack of pages, or the inner parts of a
// composite widget.
bool SizedByParent(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (parent == nullptr || widget.isWindow()) return false;
    if (parent->layout() != nullptr && parent->layout()->indexOf(&widget) >= 0) return true;
    return qobject_cast<const QStackedWidget*>(parent) || qobject_cast<const QTabWidget*>(parent) ||
           qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QToolBar*>(parent) ||
           qobject_cast<const QMainWindow*>(parent);
}

void Resize(QWidget& widget, QSize size) {
    if (widget.isWindow() && widget.minimumSize() == widget.maximumSize()) {
        widget.setFixedSize(size);
    } else {
        widget.setMinimumSize(widget.minimumSize().boundedTo(size));
        widget.resize(size);
    }
}

// How far `parent` must grow for a child that grew from `before` to `after` to lie inside its
// contents (inside its frame): never more than the child grew.
QSize ParentGrowth(const QWidget& parent, QRect before, QRect after) {
    const QRect inside = parent.contentsRect();
    auto growth = [](int oldEnd, int newEnd, int limit) { return std::clamp(newEnd - limit, 0, std::max(0, newEnd - oldEnd)); };
    return {growth(before.x() + before.width(), after.x() + after.width(), inside.x() + inside.width()),
            growth(before.y() + before.height(), after.y() + after.height(), inside.y() + inside.height())};
}

// Grows `control` to `size`, then each parent that no longer holds it.
void Grow(QWidget& control, QSize size) {
    QWidget* grown = &control;
    QRect before = control.geometry();
    Resize(control, size.expandedTo(before.size()));
    while (!grown->isWindow()) {
        QWidget* parent = grown->parentWidget();
        const QSize growth = ParentGrowth(*parent, before, grown->geometry());
        if (growth.isNull()) return;
        // A parent sized by its own parent grows through the first one placed by hand.
        while (SizedByParent(*parent)) parent = parent->parentWidget();
        before = parent->geometry();
        Resize(*parent, parent->size() + growth);
        grown = parent;
    }
}

}  // namespace

QSize TextControlSize(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return LabelSize(*label);
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) return ButtonSize(*button, QStyle::SE_PushButtonContents);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&control)) return ButtonSize(*radio, QStyle::SE_RadioButtonContents);
    if (const auto* check = qobject_cast<const QCheckBox*>(&control)) return ButtonSize(*check, QStyle::SE_CheckBoxContents);
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) return ComboSize(*combo);
    return {};
}

void GrowControlsToText(QWidget& window) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (SizedByParent(*control)) continue;
        const QSize needed = TextControlSize(*control);
        if (needed.isEmpty()) continue;
        if (needed.width() > control->width() || needed.height() > control->height()) Grow(*control, needed);
    }
}
