#pragma once
// Picture format conversion: each converter reads a 24-bit BMP file and writes the target file
// in its format. They return false when the source cannot be read or the target cannot be
// written (a missing target is then left missing; an existing one may have been replaced).
// Paths are Unicode; the file names are never interpreted by the converter library.
// Every colour format is written with three channels, also for a picture that is all grey.
#include <QString>
#include <cstdint>

// The largest picture the converters take on this system: the conversion library's own limits
// (its site policy), in pixels. A wider, higher or larger picture cannot be converted; BMP files
// are written without the converter and have no such limit.
struct ConversionLimits {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixels = 0;
    bool take(std::int64_t w, std::int64_t h) const { return w <= width && h <= height && w * h <= pixels; }
};
ConversionLimits ConverterLimits();
// A PICT row holds at most 32767 bytes; 4 bytes a pixel plus PackBits' worst case of one count
// byte per 127 bytes leaves 8127 pixels.
inline constexpr std::int64_t kPicsWidthLimit = 8127;

// Baseline or progressive JPEG at `quality` (1-100). `optimizeCoding` computes optimal Huffman
// tables; `smoothing` (0-100) applies the classic JPEG input smoothing filter, 0 = none.
bool ConvertBmpToJpeg(const QString& source, const QString& target, bool progressive,
                      int quality, bool optimizeCoding, int smoothing);
// RGB TIFF, 8 bits per sample; `compress` selects LZW, else uncompressed strips.
bool ConvertBmpToTiff(const QString& source, const QString& target, bool compress);
// RGB PNG with `bitsPerPixel` 24 or 48, RGBA with 32 or 64, palette with 8; others fail.
bool ConvertBmpToPng(const QString& source, const QString& target, int bitsPerPixel);
// Colour / grey netpbm files; `binary` selects the raw form (P6, P5), else plain text (P3, P2).
bool ConvertBmpToPpm(const QString& source, const QString& target, bool binary);
bool ConvertBmpToPgm(const QString& source, const QString& target, bool binary);
// Raw black and white (P4): the grey level thresholded at half intensity, no dithering.
bool ConvertBmpToPbm(const QString& source, const QString& target);
// 24-bit PCX (three planes).
bool ConvertBmpToPcx(const QString& source, const QString& target);
// Apple PICT (version 2) at 72 dpi, written under the name given (such files are named ".pics").
bool ConvertBmpToPics(const QString& source, const QString& target);
// SGI image file.
bool ConvertBmpToSgi(const QString& source, const QString& target);
