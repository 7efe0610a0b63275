#pragma once
// The keys of an INI file exactly as QSettings::IniFormat's reader makes them, for reading a file
// through a format of our own: Qt's reader keeps keys that QSettings::allKeys() lists but whose
// values QSettings::value() cannot reach ("/", "a//b", "" and the like, which value() takes for
// other keys), so rebuilding the map through those calls loses or swaps them. The values are
// still Qt's to read: valuesFile() writes each one under a plain key, where Qt reads it as it
// reads it in place.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::inifile {

// One `key=value` line as Qt's reader finds it.
struct IniLine {
    QString section;        // the key's section part: "" in [General], else the section name and "/"
    QString key;            // the whole key: the section part, then the key unescaped
    QByteArrayView value;   // the value as it stands in the file, before Qt reads it
    char end = 0;           // the byte that ended the line, 0 at the end of the file
};

// Every key line of `bytes`, in the order Qt's reader takes them: sections by name, lines in file
// order within one; of a key that comes twice, the later line holds. The views point into
// `bytes`.
QList<IniLine> iniLines(QByteArrayView bytes);

// Whether `bytes` are the text of an INI file, perhaps edited by hand: its lines (as Qt's reader
// cuts lines) are mostly comments, sections and key lines (ones with a '='), and control bytes
// (but tabs, line and form feeds) are rare. A line of a note, a merge marker, a stray control
// byte or a lone carriage return leave a file of settings one: Qt's reader skips what is no key
// line and reads the rest. Random bytes, another program's binary file or prose are not: they hold
// a control byte every few dozen bytes, or more lines that are no key than key lines, and Qt's
// reader would make keys of their pieces.
bool isIniText(QByteArrayView bytes);

// A file of one [General] section in which Qt's reader finds the value of `lines[i]` under the key
// valueKey(i), exactly as it finds it in the original file.
QByteArray valuesFile(const QList<IniLine>& lines);
QString valueKey(qsizetype index);

}  // namespace platform::inifile
