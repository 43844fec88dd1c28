#pragma once
// `PictureBytes`: a complete 24-bit BMP file image in memory: the 14-byte BITMAPFILEHEADER and
// the 40-byte BITMAPINFOHEADER, then the pixel rows bottom-up, 3 bytes per pixel (blue, green,
// red), each row padded to a multiple of 4 bytes; biSizeImage = stride x height.
//
// A QImage in Format_BGR888 has the same row layout (BGR, rows aligned to 4 bytes), only top-down,
// so conversions are row copies.
#include <QImage>
#include <optional>

#include "platform/bytes.h"

using PictureBytes = ByteBlock;

inline constexpr int kPictureHeaderSize = 54;

inline int PictureStride(int width) { return (3 * width + 3) / 4 * 4; }

// A picture of the given size, all pixels zero (black), padding zero.
PictureBytes MakePictureBytes(int width, int height);
// Writes the 54 header bytes for a picture of that size into the first 54 bytes of `out`.
void WritePictureHeader(std::uint8_t* out, int width, int height);

// True when `bytes` is a 24-bit uncompressed BMP whose pixel data lies wholly inside it.
bool IsPictureBytes(ByteView bytes);
int PictureBytesWidth(ByteView bytes);   // biWidth
int PictureBytesHeight(ByteView bytes);  // biHeight (bottom-up pictures only)

QImage PictureBytesToImage(ByteView bytes);  // Format_BGR888; null image when not valid
PictureBytes ImageToPictureBytes(const QImage& image);

// A loaded picture (the "picture number" of LoadPicture). A .cur pointer keeps its two masks:
// `transparent` pixels leave a canvas unchanged, `inverting` pixels invert what lies below.
struct Picture {
    QImage image;        // Format_BGR888
    QImage transparent;  // Format_Mono or null: 1 = leave the canvas pixel unchanged
    QImage inverting;    // Format_Mono or null: 1 = invert the canvas pixel
    int width() const { return image.width(); }
    int height() const { return image.height(); }
};

// BMP, JPEG, GIF, .cur (first image) or PictureBytes; nothing when the bytes hold no picture.
std::optional<Picture> LoadPicture(ByteView bytes);

// The largest picture taken in from a file: each side at most what a canvas draws, and few
// enough pixels that its PictureBytes stay below 2 GB.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr std::int64_t kMaxPicturePixels = 700'000'000;
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

enum class PictureFileStatus { Loaded, NotAPicture, Incomplete, TooLarge };
struct PictureFile {
    PictureFileStatus status = PictureFileStatus::NotAPicture;
    std::optional<Picture> picture;  // when Loaded: opaque, every pixel decoded from the file
    QSize size;                      // the size the file gives (also when Incomplete or TooLarge)
};
// A BMP, JPEG or GIF file, or PictureBytes. A file that ends before its picture does is
// Incomplete; one over the limits is TooLarge before anything is decoded. Transparent pixels
// are laid over white; pixels an RLE bitmap skips are white.
PictureFile ReadPictureFile(ByteView bytes);
inline int PictureWidth(const Picture& p) { return p.width(); }
inline int PictureHeight(const Picture& p) { return p.height(); }
