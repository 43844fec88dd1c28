/*
 * Both tests read size alone: saving needs either side above 2, clearing both.
 */
#include "app/shot_presence.h"

bool ShotMayBeSaved(int width, int height) { return width > 2 || height > 2; }

bool ShotMayBeCleared(int width, int height) { return width > 2 && height > 2; }
