#pragma once
// A recording's bytes, read in place: the player's own file, or bytes already in memory (tests,
// tools). Reads may come from any thread.
#include <memory>
#include <utility>

#include "platform/bytes.h"
#include "platform/files.h"

class RecordingBytes {
public:
    virtual ~RecordingBytes() = default;
    virtual std::int64_t size() const = 0;
    // Fills `out` from `offset` on; false unless all of it lies in the bytes and could be read.
    virtual bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const = 0;
    // False once the bytes are no longer those first seen (a file changed or cut meanwhile).
    virtual bool unchanged() const = 0;
};

class MemoryRecordingBytes : public RecordingBytes {
public:
    explicit MemoryRecordingBytes(ByteView bytes) : bytes_(bytes) {}
    std::int64_t size() const override { return std::int64_t(bytes_.size()); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;
    bool unchanged() const override { return true; }

private:
    ByteView bytes_;
};

class FileRecordingBytes : public RecordingBytes {
public:
    explicit FileRecordingBytes(ReadOnlyFile file) : file_(std::move(file)) {}
    bool isOpen() const { return file_.isOpen(); }
    std::int64_t size() const override { return file_.size(); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const override;
    bool unchanged() const override { return file_.unchanged(); }

private:
    ReadOnlyFile file_;
};

// A stretch of the bytes, [begin, end).
struct ByteRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t size() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

// The bytes of `range`, read piece by piece from its start; a read that fails makes the source
// fail (and sets *unreadable when given).
ByteSource RangeSource(std::shared_ptr<const RecordingBytes> bytes, ByteRange range, bool* unreadable = nullptr);
// The same over bytes the caller keeps alive.
ByteSource RangeSource(const RecordingBytes& bytes, ByteRange range, bool* unreadable = nullptr);

// Where `needle` first occurs wholly inside `range`, or -1 (also when the bytes cannot be read).
std::int64_t FindForward(const RecordingBytes& bytes, ByteView needle, ByteRange range);
// Where it last occurs wholly inside `range`, or -1.
std::int64_t FindBackward(const RecordingBytes& bytes, ByteView needle, ByteRange range);
