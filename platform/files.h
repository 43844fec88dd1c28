#pragma once
// Files and folders. Paths are Unicode QStrings ("/" separators); the file system sees UTF-8.
#include <QString>
#include <cstdio>
#include <memory>

#include "platform/bytes.h"

QString ProgramFolder();      // folder of the running executable, without a trailing "/"
QString TempFolder();         // private per-user folder (0700, owned by the user), ending with "/"
QString OwnExecutablePath();  // full path of the running executable
QString OwnFileName();        // its file name without the folder

bool FileExists(const QString& path);
ByteBlock ReadWholeFile(const QString& path);                 // empty block when unreadable
bool WriteWholeFile(const QString& path, ByteView bytes);     // create or replace
bool RemoveFile(const QString& path);
bool CreateFolder(const QString& path);
bool ChangeFileAttributes(const QString& path, int attributes);  // 2 = hidden

// Folder search: the name (without folder) of the entry at `path` when it matches the
// attributes (16 = folders), else an empty text. EndFindFile ends the search.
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
