#pragma once
// The device's own files of planner sync, in one folder: the local copy of the sync document and
// the write-back journal. Every write replaces its file atomically and leaves it readable by the
// user only. Only regular files are read or replaced: a FIFO or a folder in a file's place fails
// the read or the write and stays where it is.
#include <QHash>
#include <QString>
#include <optional>

#include "platform/foundation/regular_file.h"
#include "sync/model/sync_document.h"

class SyncLocalStore {
public:
    explicit SyncLocalStore(QString documentPath);

    const QString& documentPath() const { return m_documentPath; }
    QString journalPath() const;

    bool documentExists() const;
    // Reads and decodes the whole file (no size cap; the nesting limit holds).
    SyncResult<SyncDocument> readDocument() const;
    // Creates the folder when needed and replaces the file; a failure carries the system's text.
    SyncResult<> writeDocument(const SyncDocument& document) const;
    // The same with the document already encoded (SyncDocument::encodedUncapped()).
    SyncResult<> writeDocument(const QByteArray& encodedDocument) const;

    // A merged document and the settings texts that belong to it, written before either is
    // applied, so that a run stopped half-way is completed at the next start.
    struct Journal {
        SyncDocument document;
        QHash<QString, QString> texts;
    };
    SyncResult<> writeJournal(const Journal& journal) const;
    // The same with the document already encoded, so that one encoding serves both files.
    SyncResult<> writeJournal(const QByteArray& encodedDocument, const QHash<QString, QString>& texts) const;
    // The journal's bytes: a compact JSON object {"document": the document's text, "texts": {…}},
    // written exactly as Qt's JSON writer writes it, which is how it has always been read.
    static QByteArray journalBytes(const QByteArray& encodedDocument, const QHash<QString, QString>& texts);
    // The same with the document's text also given escaped as the inside of a JSON string
    // (appendQtJsonStringContent of encodedDocument), as SyncDocument::encodedUncapped hands it
    // over; the bytes are the same.
    SyncResult<> writeJournal(const QByteArray& encodedDocument, const QByteArray& escapedDocument,
                              const QHash<QString, QString>& texts) const;
    // Some of the texts may be given escaped too, in `escapedTexts` (the inside of their JSON
    // strings, by key); the bytes are the same.
    static QByteArray journalBytes(const QByteArray& encodedDocument, const QByteArray& escapedDocument,
                                   const QHash<QString, QString>& texts,
                                   const QHash<QString, QByteArray>& escapedTexts = {});
    // A replacement of a file written in full and flushed to the disk beside it, not yet in its
    // place: the slow part of a write, which may be done on any thread ahead of time.
    // commitPrepared puts it in place with one rename, replacing the file atomically as the
    // writes above do; discardPrepared drops it.
    struct Prepared {
        QString path;
        platform::PreparedReplacement replacement;
        SyncResult<> written;
    };
    static Prepared prepare(const QString& path, const QByteArray& bytes);
    static SyncResult<> commitPrepared(const Prepared& prepared);
    static void discardPrepared(const Prepared& prepared);
    // Absent when there is no journal; a journal that cannot be read counts as absent too (it was
    // written atomically, so an unreadable one was never ours to finish).
    std::optional<Journal> readJournal() const;
    bool removeJournal() const;

private:
    static SyncResult<> writeAtomically(const QString& path, const QByteArray& bytes);

    QString m_documentPath;
};
