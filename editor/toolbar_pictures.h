#pragma once
// The editor toolbar's image list: 22 small pictures of 16 x 15 pixels, drawn here.
#include <QImage>

enum class EditorPicture : int {
    New, Open, Save, SaveAs, Print, Undo, Redo, Cut, Copy, Paste, Resize,
    Rotate, Flip, Negative, Saturation, Brightness, Contrast, Red, Green, Blue, Zoom, Exit,
};
inline constexpr int kEditorPictureCount = 22;
inline constexpr int kEditorPictureWidth = 16;
inline constexpr int kEditorPictureHeight = 15;

// One picture of the list (ARGB, transparent where nothing is drawn).
QImage EditorToolbarPicture(EditorPicture picture);
