#pragma once
// Start-up skinning: the skin engine library is kept beside the program as "SkinH_EL.dll"
// (written from the copy the program carries when it is missing) and given one of the 33 skins.
#include <QString>

QString SkinEnginePath();  // ProgramFolder + "/SkinH_EL.dll"

// Writes the engine file, complete or not at all, when it is missing; an existing file is left
// as it is.
void EnsureSkinEngineFile();
// EnsureSkinEngineFile, then hands skin n (1..33; any other number: no data) to the engine.
// Returns the engine's answer, or -1 when the engine was not loaded: the file is missing or is
// not exactly the engine this program carries (the program then goes on with the toolkit's own
// look).
int ApplyEmbeddedSkin(int n);
