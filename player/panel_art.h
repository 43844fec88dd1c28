#pragma once
// The control panel's pictures and the player's icon, drawn at start (nothing is loaded from
// files, so a recording plays wherever it is copied).
#include <QIcon>
#include <QPixmap>

QPixmap TitleStripPicture();               // 160 x 22, blue stripes
QPixmap TitleEndPicture();                 // 89 x 22, blue, a grey knob at its right end
QPixmap CloseButtonPicture(bool hovered);  // 18 x 18, grey square, grey (hovered: yellow) cross
QPixmap PanelBodyPicture();                // 220 x 61, grey, bevelled
QPixmap LabelTexturePicture();             // 56 x 25, fine grey texture
QIcon PlayerIcon();                        // 16, 24, 32, 48 and 256 pixels
