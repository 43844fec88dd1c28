/*
 * Makes a preview of a picture at a given size. Enlarging uses Qt's smooth scaling, while
 * shrinking averages each block of source pixels that falls on one preview pixel. The output is
 * BGR888, except when the size already matches and the source comes back as it is.
 */
#include "editor/preview_picture.h"

#include <cstdint>
#include <vector>

QImage PreviewPicture(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) return {};
    if (source.size() == size) return source;
    // Growing in either direction takes Qt's scaling, since a block would cover no source pixel in
    // that direction.
    if (size.width() > source.width() || size.height() > source.height()) {
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_BGR888);
    }
    // The box path reads source rows as 3 bytes per pixel, blue first.
    const std::int64_t fromWidth = source.width();
    const std::int64_t fromHeight = source.height();
    const int width = size.width();
    const int height = size.height();
    QImage preview(size, QImage::Format_BGR888);
    if (preview.isNull()) return {};
    // Column j covers source columns firstColumn[j] .. firstColumn[j + 1] - 1, never none.
    std::vector<int> firstColumn(std::size_t(width) + 1);
    // Since width is at most fromWidth, each span has at least one column: 10 columns into 4 give
    // starts 0, 2, 5, 7, 10, so spans of 2, 3, 2 and 3.
    for (int j = 0; j <= width; ++j) firstColumn[std::size_t(j)] = int(std::int64_t(j) * fromWidth / width);
    std::vector<std::uint64_t> sums(3 * std::size_t(width));
    for (int i = 0; i < height; ++i) {
        // Rows split the same way, so each preview row sums at least one source row.
        const int firstRow = int(std::int64_t(i) * fromHeight / height);
        const int endRow = int(std::int64_t(i + 1) * fromHeight / height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* row = source.constScanLine(y);
            for (int j = 0; j < width; ++j) {
                std::uint32_t blue = 0, green = 0, red = 0;
                const std::uint8_t* p = row + 3 * std::size_t(firstColumn[std::size_t(j)]);
                const std::uint8_t* end = row + 3 * std::size_t(firstColumn[std::size_t(j) + 1]);
                for (; p < end; p += 3) {
                    blue += p[0];
                    green += p[1];
                    red += p[2];
                }
                sums[3 * std::size_t(j)] += blue;
                sums[3 * std::size_t(j) + 1] += green;
                sums[3 * std::size_t(j) + 2] += red;
            }
        }
        std::uint8_t* out = preview.scanLine(i);
        const std::uint64_t rows = std::uint64_t(endRow - firstRow);
        for (int j = 0; j < width; ++j) {
            const std::uint64_t count =
                rows * std::uint64_t(firstColumn[std::size_t(j) + 1] - firstColumn[std::size_t(j)]);
            for (int c = 0; c < 3; ++c) {
                // Adding count / 2 rounds to nearest: a sum of 5 over 2 pixels gives 3.
                out[3 * j + c] = std::uint8_t((sums[3 * std::size_t(j) + std::size_t(c)] + count / 2) / count);
            }
        }
    }
    return preview;
}
