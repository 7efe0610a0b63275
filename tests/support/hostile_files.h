#pragma once
// Files that are not what a reader expects, put in its file's place: a symbolic link, a FIFO, a
// folder, a file of another user, an empty file and a file over the reader's limit. One table per
// reader runs its whole use of the file (the read, and the writes that follow where it writes)
// against each, and checks that it never waits, never writes through a link it refuses, and loses
// nothing that was there.
#include <QString>
#include <functional>

namespace testsupport {

struct FileReaderUnderTest {
    const char* name;
    // The reader's size limit; none when it reads any size.
    qint64 limit = -1;
    bool refusesLinks = false;
    bool ownFilesOnly = false;
    // Reads the file at the path it is given (and writes what the reader writes after a read).
    std::function<void(const QString& path)> use;
};

// Runs `reader.use` once for each kind of file, each in a folder of its own, as
// <folder>/`fileName`, with these checks:
//  - it finishes within a second, and never opens the FIFO (a FIFO it did open is released after
//    a second, so the test itself cannot hang);
//  - a FIFO, a folder (and what is in it), a file of another user where the reader takes only its
//    own, and a file over the limit (never read) stay as they were;
//  - a link it refuses leaves the file it names unchanged and copied nowhere; what a link it
//    follows names is never removed.
// `afterEach` (optional) gets the folder and the kind's name for checks of the reader's own.
void expectEveryHostileFileHandled(const FileReaderUnderTest& reader, const QString& fileName = QStringLiteral("file"),
                                   const std::function<void(const QString& folder, const QString& kind)>& afterEach = {});

}  // namespace testsupport
