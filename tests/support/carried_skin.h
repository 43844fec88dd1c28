#pragma once
// The skin engine the recorder carries, written out and loaded the way the recorder loads it.

// Hands skin `number` (1..33) to the carried engine; its answer (1 when the skin took), or -1
// when the engine could not be loaded.
int AttachCarriedSkin(int number);
