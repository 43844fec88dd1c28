/*
 * Checks that FirstDifference and LastDifference return the index of the first and last differing
 * byte of two buffers, or -1 when they match, by comparing them with plain byte-by-byte loops over
 * the same bytes.
 */
#include <gtest/gtest.h>

#include "app/engine/row_difference.h"
#include "support/test_util.h"

namespace {

std::ptrdiff_t NaiveFirst(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) if (a[i] != b[i]) return std::ptrdiff_t(i);
    return -1;
}

// Counts down from the size so the unsigned index stops at zero instead of wrapping; the byte
// checked is always i - 1.
std::ptrdiff_t NaiveLast(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = a.size(); i > 0; --i) if (a[i - 1] != b[i - 1]) return std::ptrdiff_t(i - 1);
    return -1;
}

// Every length around the block and word sizes, with differences at every place (and at two
// places at once), against a byte-by-byte search. Offsets into the buffers vary the alignment.
TEST(RowDifferenceTest, AgreesWithAByteByByteSearch) {
    for (std::size_t n : {0, 1, 2, 7, 8, 9, 15, 16, 63, 64, 65, 127, 128, 129, 200, 5760}) {
        for (std::size_t align : {0, 3}) {
            std::vector<std::uint8_t> base = PseudoRandomBytes(n + align, std::uint32_t(n));
            const std::vector<std::uint8_t> a(base.begin() + align, base.end());
            // Above 300 bytes only every 37th offset is changed, which keeps the 5760-byte case
            // short.
            const std::size_t step = n > 300 ? 37 : 1;
            for (std::size_t i = 0; i < n; i += step) {
                // j is either i itself or halfway from i to the last byte, so it never comes
                // before i; for n = 9 and i = 2, j = 8 - 6 / 2 = 5.
                for (std::size_t j : {i, n - 1 - (n - 1 - i) / 2}) {
                    std::vector<std::uint8_t> copy = base;
                    // Different bits are flipped so that when j equals i the byte still differs
                    // (0x01 ^ 0x80 = 0x81).
                    copy[align + i] ^= 0x01;
                    copy[align + j] ^= 0x80;
                    const std::vector<std::uint8_t> b(copy.begin() + align, copy.end());
                    ASSERT_EQ(FirstDifference(copy.data() + align, base.data() + align, n), NaiveFirst(b, a))
                        << n << " " << i << " " << j;
                    ASSERT_EQ(LastDifference(copy.data() + align, base.data() + align, n), NaiveLast(b, a))
                        << n << " " << i << " " << j;
                }
            }
            EXPECT_EQ(FirstDifference(base.data() + align, base.data() + align, n), -1);
            EXPECT_EQ(LastDifference(base.data() + align, base.data() + align, n), -1);
        }
    }
}

}  // namespace
