#pragma once
// Files and folders. Paths are Unicode QStrings ("/" separators); the file system sees UTF-8.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/bytes.h"

QString ProgramFolder();      // folder of the running executable, without a trailing "/"
// Private per-user folder (0700, owned by the user, no symlink), ending with "/": the first of
// $XDG_RUNTIME_DIR/vexcap, ${XDG_CACHE_HOME:-$HOME/.cache}/vexcap and /tmp/vexcap-<uid> that
// passes MakePrivateFolder, else a fresh folder with a random name under /tmp.
QString TempFolder();
QString OwnExecutablePath();  // full path of the running executable
QString OwnFileName();        // its file name without the folder

// Creates `path` with mode 0700 when missing; true only when it then is a folder (not a
// symlink) owned by the current user that group and others cannot write, inside a parent
// that others cannot rename it out of (owned by the user or root, sticky when shared).
// An accepted folder with looser read bits is narrowed to 0700.
bool MakePrivateFolder(const QString& path);

// The file-creation mask of the process, read once: call it at start-up, before other threads
// run. The sound library's thread sets the process umask for a moment whenever it connects, so
// files and folders are created with modes computed from this mask, never from the one of the
// moment.
unsigned CreationMask();

// Why a file could not be written, as the user is told.
enum class FileFault { None, NoSpace, NoPermission, FolderGone, Other };
FileFault FileFaultOf(int errorNumber);  // from an errno value
// The reason in the user's words ("磁盘空间不足" ...); empty for None.
QString FileFaultText(FileFault fault);

bool FileExists(const QString& path);  // true for any existing entry (file or folder)
// A plain file's bytes (files in /proc included); an empty block when it cannot be read or is a
// folder, a pipe or a device.
ByteBlock ReadWholeFile(const QString& path);
// Create or replace. The bytes go to a fresh file beside `path` that takes its name once they
// are all on the disk, so a write that fails (a full disk) leaves an existing file as it was and
// no new one. A new file gets the mode 0666 less CreationMask(); an existing one keeps its mode
// and owner, and a link the one it leads to. Written in place instead, where a failure leaves a
// cut file: devices and other files that are not plain, a file with a second (hard) name, and
// one in a folder that takes no new file or whose owner a new file cannot be given.
bool WriteWholeFile(const QString& path, ByteView bytes);
// Writes `bytes` to a fresh file beside `path`, makes sure they reached the disk and only then
// renames it to `path`: whoever opens `path` finds the old content or all of the new one, never
// a part (a full disk or a crash leaves it as it was). On failure nothing is left behind.
bool WriteWholeFileAtomically(const QString& path, ByteView bytes);

// The reason the last WriteWholeFile of this thread failed; None after one that succeeded.
// The picture converters write their files through WriteWholeFile too.
FileFault LastWriteError();

bool RemoveFile(const QString& path);
// True when the folder exists afterwards; a new one gets 0777 less CreationMask().
bool CreateFolder(const QString& path);

// A file read in place, piece by piece, from any thread. A read that the file cannot give in
// full (it was cut short meanwhile, or the disk fails) fails; nothing is cached here.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::int64_t size() const { return size_; }  // when it was opened
    // Fills `out` with the bytes from `offset` on; false unless every one of them was read.
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const;
    // False once the file's size or modification time differs from when it was opened.
    bool unchanged() const;

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
};

// The running executable itself, open for reading. It is reached through the system's own link
// to it, not by its name: a name that is no valid text (bytes of another code page, as in
// archives made on other systems) does not come back the same from OwnExecutablePath.
ReadOnlyFile OpenOwnExecutable();

// A file written from its start in sequence (OpenFileForWriting / WriteToOpenFile /
// CloseOpenFile). Every failure is remembered, with its reason, so the caller can report it at
// the end. A new file gets the mode 0666 less CreationMask(); an existing one is truncated.
class OutputFile {
public:
    OutputFile() = default;
    explicit OutputFile(const QString& path);  // create or truncate
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    bool write(ByteView bytes);
    // Sets an execute bit wherever the creation mode has a read bit (0777 less the mask), as
    // "chmod +x" does. False when the file system refuses it.
    bool makeRunnable();
    // Whether the open file is still the one found at `path` (its folder may have been removed
    // or replaced while it was written).
    bool isAt(const QString& path) const;
    bool isRegularFile() const;  // not a device or a pipe
    bool close();  // false when any write or the close failed
    bool failed() const { return fault_ != FileFault::None; }
    FileFault fault() const { return fault_; }  // the first failure's reason

private:
    void fail(int errorNumber);
    int fd_ = -1;
    FileFault fault_ = FileFault::None;
};

// A file written by a recorder thread while it captures: created afresh under its name without
// following a link planted there (an entry of that name, a link included, is replaced, never
// written through), with the mode 0666 less CreationMask(). Writes go to any place in the file.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    bool create(const QString& path);  // false (and nothing open) when it cannot be created
    bool isOpen() const { return fd_ >= 0; }
    bool append(ByteView bytes);
    bool writeAt(std::uint64_t offset, ByteView bytes);
    bool close();  // false when any write or the close failed
    bool failed() const { return failed_; }

private:
    int fd_ = -1;
    bool failed_ = false;
};

// Reads the file from its start in pieces of at most `pieceBytes`, handing each to `take`, which
// may stop the reading by returning false. True when the whole file was read and taken.
bool ReadFileInPieces(const QString& path, std::size_t pieceBytes,
                      const std::function<bool(ByteView)>& take);
// The size of the file in bytes, or -1 when there is none.
std::int64_t FileSize(const QString& path);
