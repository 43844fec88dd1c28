/*
 * Tests the zstd block compression: one-shot CompressBytes and DecompressBytes, the incremental
 * CompressStream, the pull-based DecompressionStream and DecompressInto, and the CompressionQueue
 * that compresses pieces separately. Hand-built frames that claim a content size, and frames
 * compressed without a recorded size, check that the readers refuse output over their limit, cut
 * or damaged input and failing sources. AllocationProbe confirms that the refusals come before any
 * large allocation.
 */
#include <gtest/gtest.h>
#include <zstd.h>

#include "allocation_probe.h"
#include "platform/compression.h"
#include "support/test_util.h"

namespace {

// Screen-like bytes: long runs of a few colours with some noise, so that the block compresses
// well but not trivially.
ByteBlock ScreenLikeBytes(std::size_t size, std::uint32_t seed) {
    // One noise byte per 64-byte stretch; the +1 keeps the last index (size - 1) / 64 in range, so
    // size 63 gives 1 byte and size 64 gives 2.
    const ByteBlock noise = PseudoRandomBytes(size / 64 + 1, seed);
    ByteBlock bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t n = noise[i / 64];
        // Only noise bytes with a zero high nibble, about one in sixteen, give a stretch of
        // changing bytes; every other stretch is 64 copies of one of eight values, so 0x3A fills
        // its stretch with 2.
        bytes[i] = (n & 0xF0) == 0 ? static_cast<std::uint8_t>(i * 31 + n) : static_cast<std::uint8_t>(n & 0x07);
    }
    return bytes;
}

// A zstd frame header that claims `contentSize` bytes, followed by one empty last raw block.
ByteBlock FrameClaiming(std::uint64_t contentSize) {
    ByteBlock frame = {0x28, 0xB5, 0x2F, 0xFD};
    frame.push_back(0xC0);  // 8-byte content size, not single-segment, no checksum
    frame.push_back(0x58);  // window descriptor: 2^(10 + 11) = 2 MB
    AppendLE<std::uint64_t>(frame, contentSize);
    for (const std::uint8_t b : {0x01, 0x00, 0x00}) frame.push_back(b);
    return frame;
}

ByteBlock CompressWithoutSize(ByteView bytes) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    // Leaving out the content size forces the readers to enforce their limit while decompressing
    // rather than from the frame header.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    // ZSTD_compressBound is the worst-case output size, so the single ZSTD_compress2 call always
    // has room.
    ByteBlock out(ZSTD_compressBound(bytes.size()));
    const std::size_t n = ZSTD_compress2(cctx, out.data(), out.size(), bytes.data(), bytes.size());
    ZSTD_freeCCtx(cctx);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

}  // namespace

TEST(Compression, RoundTripsAndRecordsTheSizeInTheFrame) {
    const char text[] = "luYinWenJian luYinWenJian luYinWenJian";
    const ByteBlock cases[] = {
        {},
        {0x42},
        ByteBlock(text, text + sizeof text),
        PseudoRandomBytes(100'000, 7),       // does not compress
        ScreenLikeBytes(24'000'000, 3),      // large enough for the worker threads
        PseudoRandomBytes(20'000'000, 13),   // poorly compressing: more workers; the result grows in steps
    };
    for (const ByteBlock& original : cases) {
        SCOPED_TRACE(original.size());
        const ByteBlock packed = CompressBytes(original);
        ASSERT_FALSE(packed.empty());
        // The recorded content size must match, and the frame must take up the whole output, so it
        // cannot be several concatenated frames.
        EXPECT_EQ(ZSTD_getFrameContentSize(packed.data(), packed.size()), original.size());
        EXPECT_EQ(ZSTD_findFrameCompressedSize(packed.data(), packed.size()), packed.size())
            << "one frame";
        const auto unpacked = DecompressBytes(packed);
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_TRUE(*unpacked == original);
    }
}

TEST(Compression, LargeScreenBlocksShrinkALot) {
    const ByteBlock original = ScreenLikeBytes(8'000'000, 11);
    EXPECT_LT(CompressBytes(original).size(), original.size() / 8);
}

TEST(Compression, DamagedInputNeverGivesOtherBytes) {
    const ByteBlock original = ScreenLikeBytes(40'000, 5);
    const ByteBlock packed = CompressBytes(original);
    // Needs enough bytes for the per-byte flip count below to be meaningful.
    ASSERT_GT(packed.size(), 100u);
    int refused = 0;
    for (std::size_t at = 0; at < packed.size(); ++at) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            ByteBlock damaged = packed;
            damaged[at] ^= flip;
            const auto result = DecompressBytes(damaged);
            // A change that zstd ignores (a reserved bit, a larger window) may still give the
            // original; anything else must be refused.
            if (result) {
                EXPECT_TRUE(*result == original) << "byte " << at << " flip " << int(flip);
            } else {
                ++refused;
            }
        }
    }
    // Each byte is damaged three ways; more than 90% of those variants must be refused, so changes
    // that zstd ignores stay the exception.
    EXPECT_GT(refused, static_cast<int>(packed.size() * 3 * 9 / 10));
}

TEST(Compression, TruncatedOrEmptyInputIsRefused) {
    const ByteBlock packed = CompressBytes(ScreenLikeBytes(200'000, 9));
    // Every strict prefix, including the empty one, must be refused.
    for (std::size_t length = 0; length < packed.size(); ++length) {
        EXPECT_FALSE(DecompressBytes(ByteView(packed).first(length)).has_value()) << length;
    }
    const ByteBlock unsized = CompressWithoutSize(ScreenLikeBytes(200'000, 9));
    // Without a recorded size the refusal cannot come from a size mismatch, so it must come from
    // the frame being incomplete; every seventh length is tried.
    for (std::size_t length = 0; length < unsized.size(); length += 7) {
        EXPECT_FALSE(DecompressBytes(ByteView(unsized).first(length)).has_value()) << length;
    }
}

TEST(Compression, AllocationProbeSeesTheResult) {
    // The probe must see allocations in this build (sanitizers bring their own operator new),
    // or the two tests below would pass without looking.
    const ByteBlock packed = CompressBytes(ByteBlock(2'000'000, 1));
    AllocationProbe probe;
    ASSERT_TRUE(DecompressBytes(packed).has_value());
    // The output alone holds 2,000,000 bytes, so a probe that sees allocations must report at
    // least that.
    EXPECT_GE(probe.largest(), 2'000'000u);
}

TEST(Compression, ForgedSizeOverTheLimitIsRefusedWithoutAllocating) {
    struct Case {
        std::uint64_t claimed;
        std::size_t limit;
    };
    // A huge claim, a claim one byte over the default limit, and a claim twice an explicit limit
    // of 1,000,000.
    const Case cases[] = {
        {1ull << 40, kMaxBlockBytes},
        {kMaxBlockBytes + 1, kMaxBlockBytes},
        {2'000'000, 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        const ByteBlock forged = FrameClaiming(c.claimed);
        ASSERT_EQ(ZSTD_getFrameContentSize(forged.data(), forged.size()), c.claimed);
        AllocationProbe probe;
        EXPECT_FALSE(DecompressBytes(forged, c.limit).has_value());
        // Staying under 1,000,000 shows the claimed size was refused before a buffer of that size,
        // or even of the explicit limit, was allocated.
        EXPECT_LT(probe.largest(), 1'000'000u);
    }
}

TEST(Compression, ForgedSizeWithinTheLimitButWithoutTheDataIsRefused) {
    EXPECT_FALSE(DecompressBytes(FrameClaiming(5000)).has_value());
    // A zero claim followed by the empty last block is a complete frame and gives empty output,
    // while 5000 claimed and none given is refused.
    EXPECT_TRUE(DecompressBytes(FrameClaiming(0)).has_value());
}

TEST(Compression, FramesWithoutRecordedSizeStayWithinTheLimit) {
    const ByteBlock original = ScreenLikeBytes(3'000'000, 21);
    const ByteBlock unsized = CompressWithoutSize(original);
    ASSERT_EQ(ZSTD_getFrameContentSize(unsized.data(), unsized.size()), ZSTD_CONTENTSIZE_UNKNOWN);

    const auto full = DecompressBytes(unsized, original.size());
    ASSERT_TRUE(full.has_value());
    EXPECT_TRUE(*full == original);

    AllocationProbe probe;
    // One byte short of the real size: the unsized frame must be refused, and the probe shows no
    // buffer as large as the whole output was made.
    EXPECT_FALSE(DecompressBytes(unsized, original.size() - 1).has_value());
    EXPECT_LT(probe.largest(), original.size());
}

TEST(Compression, ConsecutiveFramesGiveTheirBytesInOrder) {
    const ByteBlock a = ScreenLikeBytes(50'000, 1);
    const ByteBlock b = ScreenLikeBytes(70'000, 2);
    ByteBlock both = CompressBytes(a);
    AppendBytes(both, CompressBytes(b));
    const auto result = DecompressBytes(both);
    ASSERT_TRUE(result.has_value());
    ByteBlock expected = a;
    AppendBytes(expected, b);
    EXPECT_TRUE(*result == expected);
    // The limit covers the total of all frames, not each frame alone.
    EXPECT_FALSE(DecompressBytes(both, expected.size() - 1).has_value());
}

// Pieces compressed as they come make what CompressBytes makes of them whole: the reader cannot
// tell the two apart, and the output comes in pieces too.
TEST(Compression, CompressStreamGivesOneFrameOfThePiecesTogether) {
    const ByteBlock bytes = PseudoRandomBytes(3'000'000, 11);
    // 3,000,000 adds everything at once, 65,536 makes many small adds, and 1,000,000 falls
    // between.
    for (const std::size_t piece : {std::size_t(1'000'000), std::size_t(65'536), std::size_t(3'000'000)}) {
        ByteBlock packed;
        int writes = 0;
        CompressStream stream(bytes.size(), [&](ByteView out) {
            AppendBytes(packed, out);
            ++writes;
            return true;
        });
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            ASSERT_TRUE(stream.add(ByteView(bytes).subspan(at, std::min(piece, bytes.size() - at))));
        }
        ASSERT_TRUE(stream.finish());
        // Even a single add must reach the sink in several writes.
        EXPECT_GT(writes, 1);
        EXPECT_EQ(DecompressBytes(packed, bytes.size()), bytes);
        EXPECT_FALSE(DecompressBytes(packed, bytes.size() - 1)) << "the frame records its size";
    }
}

TEST(Compression, CompressStreamRefusesWhatDoesNotAddUp) {
    const ByteBlock bytes = PseudoRandomBytes(1000, 12);
    CompressStream shorter(2000, [](ByteView) { return true; });
    ASSERT_TRUE(shorter.add(bytes));
    // finish must check the bytes added against the size announced at construction.
    EXPECT_FALSE(shorter.finish()) << "fewer bytes than announced";

    int calls = 0;
    // The sink fails on its first call and succeeds after, so the first write the stream makes
    // fails.
    CompressStream failing(bytes.size(), [&](ByteView) { return ++calls > 1; });
    // With && finish runs only if add succeeded, so a failure in either one passes.
    EXPECT_FALSE(failing.add(bytes) && failing.finish()) << "a write that fails";
    // Once a write has failed, later adds are refused as well.
    EXPECT_FALSE(failing.add(bytes));
}

namespace {

// A source over `bytes` that gives at most `piece` bytes per call; fails at `failAt` if given.
ByteSource PieceSource(const ByteBlock& bytes, std::size_t piece, std::size_t failAt = std::size_t(-1)) {
    // The captured at moves forward across calls; a source of 10 bytes with piece 4 returns 4, 4,
    // 2 and then 0 for the end, or -1 from the call where at has reached failAt.
    return [&bytes, piece, failAt, at = std::size_t(0)](std::span<std::uint8_t> into) mutable -> std::ptrdiff_t {
        if (at >= failAt) return -1;
        const std::size_t n = std::min({into.size(), piece, bytes.size() - at});
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, into.begin());
        at += n;
        return std::ptrdiff_t(n);
    };
}

// Everything a stream gives, read `out` bytes at a time; nothing when it failed.
std::optional<ByteBlock> ReadAll(DecompressionStream& stream, std::size_t out) {
    ByteBlock all;
    ByteBlock buffer(out);
    for (;;) {
        const std::optional<std::size_t> n = stream.read(buffer);
        // nullopt means the stream failed, and 0 means it ended, so a failure anywhere discards
        // all the bytes gathered before it.
        if (!n) return std::nullopt;
        if (*n == 0) return all;
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(*n));
    }
}

}  // namespace

TEST(StreamedDecompression, GivesTheBytesWhateverThePiecesAndStaysWithinItsLimits) {
    const ByteBlock a = ScreenLikeBytes(3'000'000, 5);
    const ByteBlock b = ScreenLikeBytes(200'000, 6);
    ByteBlock two = CompressBytes(a);
    AppendBytes(two, CompressBytes(b));
    ByteBlock both = a;
    AppendBytes(both, b);
    const ByteBlock unsized = CompressWithoutSize(a);
    ByteBlock cut = CompressBytes(a);
    cut.resize(cut.size() - 5);
    ByteBlock flipped = CompressBytes(a);
    flipped[flipped.size() / 2] ^= 0x40;
    const ByteBlock forged = FrameClaiming(1ull << 31);
    struct Case {
        const char* name;
        const ByteBlock& input;
        std::size_t inPiece;
        std::size_t outPiece;
        std::uint64_t limit;
        std::optional<ByteBlock> expected;
    };
    // The recorded size over the limit case uses two, whose first frame records a.size(), already
    // one byte more than the limit.
    const Case cases[] = {
        {"one frame, small pieces", two, 977, 4096, 1u << 30, both},
        {"whole input at once", two, 1u << 30, 1u << 20, 1u << 30, both},
        {"no recorded size", unsized, 65536, 333, a.size(), a},
        {"over the limit", unsized, 65536, 4096, a.size() - 1, std::nullopt},
        {"recorded size over the limit", two, 65536, 4096, a.size() - 1, std::nullopt},
        {"cut short", cut, 65536, 4096, 1u << 30, std::nullopt},
        {"damaged", flipped, 65536, 4096, 1u << 30, std::nullopt},
        {"forged size without the data", forged, 65536, 4096, 1ull << 32, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecompressionStream stream(PieceSource(c.input, c.inPiece), c.limit);
        const std::optional<ByteBlock> got = ReadAll(stream, c.outPiece);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_TRUE(*got == *c.expected);
        }
    }
    const ByteBlock empty;
    DecompressionStream nothing(PieceSource(empty, 1), 100);
    // An empty source holds no frame at all, and that must fail rather than give empty output.
    EXPECT_FALSE(ReadAll(nothing, 10).has_value()) << "no data is no compressed data";
    DecompressionStream failing(PieceSource(two, 1000, 5000), 1u << 30);
    // With 1000-byte pieces and failAt 5000 the source fails on its sixth call, partway through
    // the input.
    EXPECT_FALSE(ReadAll(failing, 4096).has_value()) << "a source that fails fails the stream";
}

TEST(StreamedDecompression, IntoABufferThatMustHoldTheWhole) {
    const ByteBlock a = ScreenLikeBytes(1'000'000, 8);
    const ByteBlock packed = CompressBytes(a);
    ByteBlock out(a.size() + 10);
    // Ten spare bytes: the result is the count written, which must be exactly a.size().
    const auto got = DecompressInto(PieceSource(packed, 4096), out);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(*got, a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), out.begin()));
    ByteBlock small(a.size() - 1);
    // One byte too small for the sized frame must be refused.
    EXPECT_FALSE(DecompressInto(PieceSource(packed, 4096), small).has_value());
    const ByteBlock unsized = CompressWithoutSize(a);
    EXPECT_FALSE(DecompressInto(PieceSource(unsized, 4096), small).has_value()) << "found out while decompressing";
    const ByteBlock forged = FrameClaiming(1ull << 31);
    EXPECT_FALSE(DecompressInto(PieceSource(forged, 4096), out).has_value());
    // RecordedDecompressedSize reads the claim from the frame header without decompressing, and
    // gives nullopt when the frame records no size.
    EXPECT_EQ(RecordedDecompressedSize(forged), 1ull << 31);
    EXPECT_EQ(RecordedDecompressedSize(unsized), std::nullopt);
    ByteBlock cut = packed;
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(DecompressInto(PieceSource(cut, 4096), out).has_value());
    // The source fails after 8192 bytes, before the packed input ends.
    EXPECT_FALSE(DecompressInto(PieceSource(packed, 4096, 8192), out).has_value());
}

// A block written as pieces, each compressed on its own (on the workers or on the calling
// thread, with the same result), whatever kind of bytes each holds: it reads back whole, its
// pieces joined, by either reader, and records no size that would hold only its first piece.
TEST(CompressionQueue, PiecesOfEveryKindReadBackAsOneBlock) {
    const std::vector<ByteBlock> pieces = {
        ScreenLikeBytes(1'500'000, 21),    // compresses well
        PseudoRandomBytes(1'200'000, 22),  // hardly compresses, like full-screen video
        ByteBlock(3000, 0x5A),             // too small to be sampled
        ScreenLikeBytes(700'000, 23),
    };
    CompressionQueue queue;
    for (const ByteBlock& piece : pieces) queue.submit(piece);
    // queued counts pieces submitted and not yet taken.
    EXPECT_EQ(queue.queued(), pieces.size());
    ByteBlock block;
    ByteBlock joined;
    for (const ByteBlock& piece : pieces) {
        // take hands back the results in submission order, which the joined comparison depends on.
        const ByteBlock compressed = queue.take();
        ASSERT_FALSE(compressed.empty());
        // Each result must equal CompressPiece on the calling thread byte for byte.
        EXPECT_TRUE(compressed == CompressPiece(piece)) << "the workers compress as the calling thread does";
        AppendBytes(block, compressed);
        AppendBytes(joined, piece);
    }
    EXPECT_EQ(queue.queued(), 0u);
    EXPECT_TRUE(queue.take().empty()) << "nothing queued";
    EXPECT_EQ(RecordedDecompressedSize(block), std::nullopt);
    const auto whole = DecompressBytes(block);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(*whole == joined);
    ByteBlock room(joined.size() + 100);
    const auto got = DecompressInto(PieceSource(block, 65536), room);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(*got, joined.size());
    EXPECT_TRUE(std::equal(joined.begin(), joined.end(), room.begin()));
    EXPECT_LT(block.size(), joined.size() * 9 / 10) << "the well compressing pieces shrink";
    // The workers let go of their memory between recordings and compress as before afterwards.
    CompressionQueue::releaseMemory();
    queue.submit(pieces[0]);
    // After releaseMemory the workers still give the same output as CompressPiece.
    EXPECT_TRUE(queue.take() == CompressPiece(pieces[0]));
}
