#pragma once
// Whether the main window's shot canvas holds a picture is told by its size alone: start-up and
// clearing leave it 2 x 2, every shot gives it the shot's size.

// The save button refuses only a canvas of at most 2 pixels both ways, so a shot 2 wide and 40
// high is saved.
bool ShotMayBeSaved(int width, int height);

// Clearing asks only about a canvas of at least 3 pixels both ways.
bool ShotMayBeCleared(int width, int height);
