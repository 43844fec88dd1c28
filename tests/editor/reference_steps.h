#pragma once
// The colour filters and turns written out step by step, as slowly and literally as their
// definition reads: 1-based byte positions, every step on doubles, trunc on every store. The
// fast routines must give the same bytes.
#include "platform/picture.h"

PictureBytes ReferenceShiftColorChannel(const PictureBytes& source, int s, int channelStart);
PictureBytes ReferenceBrightness(const PictureBytes& source, int s);
PictureBytes ReferenceContrast(const PictureBytes& source, int s);
PictureBytes ReferenceSaturation(const PictureBytes& source, int s);
PictureBytes ReferenceRotateClockwise(const PictureBytes& source);
PictureBytes ReferenceRotateCounterClockwise(const PictureBytes& source);
PictureBytes ReferenceRotate180(const PictureBytes& source);
