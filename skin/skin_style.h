#pragma once
// The look the skin engine gives every window: Fusion, with scroll bar handles that stand out
// from their grooves.
#include <QProxyStyle>

class SkinStyle : public QProxyStyle {
public:
    SkinStyle();
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
