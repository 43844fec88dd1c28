#pragma once
// What the recorder carries for skinning: the engine library's bytes and 33 skins.
#include "platform/bytes.h"

inline constexpr int kEmbeddedSkinCount = 33;

ByteView SkinEngineImage();       // the engine library, written as "SkinH_EL.dll"
ByteBlock EmbeddedSkin(int number);  // skin 1 to 33; empty for any other number
