#pragma once
// Files and folders. Paths are Unicode QStrings ("/" separators); the file system sees UTF-8.
#include <QString>
#include <cstdio>
#include <memory>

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

bool FileExists(const QString& path);  // true for any existing entry (file or folder)
ByteBlock ReadWholeFile(const QString& path);                 // empty block when unreadable
bool WriteWholeFile(const QString& path, ByteView bytes);     // create or replace

// Why a file could not be written, in the terms a user can act on.
enum class FileError { None, NoFolder, NotAllowed, DiskFull, Other };
// The reason the last WriteWholeFile of this thread failed; None after one that succeeded.
// The picture converters write their files through WriteWholeFile too.
FileError LastWriteError();
bool RemoveFile(const QString& path);
bool CreateFolder(const QString& path);  // true when the folder exists afterwards
// 2 = hidden. Linux has no hidden attribute (and renaming to a dot name would move the
// file), so this changes nothing; true when the file exists.
bool ChangeFileAttributes(const QString& path, int attributes);

// Folder search: the name (without folder) of the entry at `path` when it matches the
// attributes (16 = folders; without 16, files), else an empty text. Names are matched
// literally (no wildcards). No search stays open between calls; EndFindFile is kept for
// the callers' symmetry and does nothing.
QString FindFile(const QString& path, int attributes);
void EndFindFile();

// A file written from its start in sequence (OpenFileForWriting / WriteToOpenFile /
// CloseOpenFile). Every failure is remembered so the caller can report it at the end.
class OutputFile {
public:
    OutputFile() = default;
    explicit OutputFile(const QString& path);  // create or truncate
    bool isOpen() const { return file_ != nullptr; }
    bool write(ByteView bytes);
    bool close();  // flushes; false when any write or the close failed
    bool failed() const { return failed_; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    bool failed_ = false;
};
