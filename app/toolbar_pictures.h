#pragma once
// The main toolbar's image list: 21 small pictures of 16 x 15 pixels on a transparent ground,
// drawn here so the program carries no picture files for them.
#include <QImage>
#include <QSize>

inline constexpr int kToolbarPictureCount = 21;
inline constexpr QSize kToolbarPictureSize{16, 15};

// The colour of the exit door's panel, used by no other picture (the end-to-end tests find the
// exit button by it).
inline constexpr unsigned kExitDoorColour = 0xA0522D;

// Picture `index` (0 to 20) in ARGB32 premultiplied; a null image for any other index.
QImage ToolbarPicture(int index);
