/*
 * Draws every complex control as Fusion does and then, for a scroll bar that has a handle and a
 * non-empty range, paints the handle again with the palette's Mid fill and Dark outline. The style
 * proxies a Fusion instance created in the constructor.
 */
#include "skin/skin_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

SkinStyle::SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Fusion paints a scroll bar's handle in nearly the colour of its groove: it is painted again
    // in the skin's mid tone with a dark outline.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || !(bar->subControls & SC_ScrollBarSlider) ||
        bar->minimum >= bar->maximum) {
        return;
    }
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // Handles under 3 pixels either way stay as Fusion drew them, since the inset would leave
    // almost nothing to fill.
    if (handle.width() < 3 || handle.height() < 3) return;
    const QPalette::ColorGroup group = (bar->state & State_Enabled) ? QPalette::Active : QPalette::Disabled;
    QColor fill = bar->palette.color(group, QPalette::Mid);
    // A hovered handle lightens by 10 percent and a pressed one darkens by a factor of 1.15.
    if (bar->activeSubControls & SC_ScrollBarSlider) fill = (bar->state & State_Sunken) ? fill.darker(115) : fill.lighter(110);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(bar->palette.color(group, QPalette::Dark));
    painter->setBrush(fill);
    // The half-pixel inset centres the one-pixel antialiased pen on the handle's edge pixels.
    painter->drawRoundedRect(QRectF(handle).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}
