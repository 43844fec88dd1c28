#pragma once
// The adjust dialog's previews are small pictures of the editor's picture. They are made from the
// picture's rows as they are, without a full-size copy in another pixel format on the way.
#include <QImage>

// `source` (Format_BGR888) at `size`: a shrunk picture gives each pixel the mean of the source
// pixels under it; one that grows (in either direction) is scaled smoothly.
QImage PreviewPicture(const QImage& source, QSize size);
