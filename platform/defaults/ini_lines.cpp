#include "platform/defaults/ini_lines.h"

#include <QStringView>
#include <algorithm>

namespace platform::inifile {

namespace {

// Skipped before a line starts.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that may end a line or change how the rest of it is read.
bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;  // the first '=' outside quotes, -1 when none
};

// The next line from `at` on, as Qt's reader cuts lines: blank bytes before it are skipped, and so
// are comment lines (from a ';' that starts a line to the end of that line); a line ends at a
// line break or a ';' outside quotes; a backslash takes the byte after it (and a CR LF or LF CR
// pair after it whole) into the line; quotes may hold line breaks. False at the end of `data`.
bool nextLine(QByteArrayView data, qsizetype& at, Line& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = at;
    while (start < size && isBlank(data[start]))
        ++start;
    qsizetype i = start;
    while (i < size) {
        char c = data[i];
        if (!isSpecial(c)) {
            ++i;
            continue;
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' starting a line: a comment
            while (i < size && (c = data[i]) != '\n' && c != '\r')
                ++i;
            while (i < size && isBlank(data[i]))
                ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    at = i;
    line.start = start;
    line.end = i;
    return i > start;
}

// A key or section name as Qt's reader unescapes it, appended to `out`: UTF-8 (an invalid byte
// as U+FFFD, a byte order mark at its start dropped), "\" as "/", "%XX" and "%UXXXX" as the
// character of that hexadecimal code (as QString::toUShort reads it), any other "%" as it is.
void appendUnescapedKey(QByteArrayView key, QString& out)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            out += c;
            ++i;
            continue;
        }
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code
            = first + digits <= size ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
}

// The key lines of one section's part of the file, [from, to) of `data`. Qt reads each part of
// the file on its own, so a line never runs past the part's end.
void appendSectionLines(QList<IniLine>& out, const QString& section, QByteArrayView data, qsizetype from,
                        qsizetype to)
{
    const QByteArrayView part = data.sliced(from, to - from);
    qsizetype at = 0;
    Line line;
    while (nextLine(part, at, line)) {
        if (line.equals < 0)
            continue;  // neither a key line nor a section: Qt skips it
        IniLine entry{section, section, part.sliced(line.equals + 1, line.end - line.equals - 1), 0};
        appendUnescapedKey(part.sliced(line.start, line.equals - line.start).trimmed(), entry.key);
        if (line.end < part.size())
            entry.end = part[line.end];
        else if (to < data.size())
            entry.end = '\n';
        out.append(std::move(entry));
    }
}

}  // namespace

QList<IniLine> iniLines(QByteArrayView bytes)
{
    QList<IniLine> out;
    // Sections are found past a byte order mark, but the text before the first section is read
    // with it (where it starts the first key, it is dropped with the UTF-8 decoding).
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString section;
    qsizetype sectionStart = 0;
    Line line;
    while (nextLine(bytes, at, line)) {
        const QByteArrayView text = bytes.sliced(line.start, line.end - line.start);
        if (!text.startsWith('['))
            continue;
        appendSectionLines(out, section, bytes, sectionStart, line.start);
        const qsizetype close = text.indexOf(']');
        const QByteArrayView name = (close < 0 ? text.sliced(1) : text.sliced(1, close - 1)).trimmed();
        section.clear();
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            // "%General" names a section called "General" (not [General] itself), as it is written.
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1));
            else
                appendUnescapedKey(name, section);
            section += u'/';
        }
        sectionStart = at;
    }
    appendSectionLines(out, section, bytes, sectionStart, bytes.size());
    // Qt keeps the sections by name and reads them in that order: where two sections make the
    // same key, the later one by name holds, wherever it stands in the file.
    std::stable_sort(out.begin(), out.end(),
                     [](const IniLine& a, const IniLine& b) { return a.section < b.section; });
    return out;
}

bool isIniText(QByteArrayView bytes)
{
    qsizetype controls = 0;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++controls;
    }
    // A hand edit or a paste leaves a few; bytes that are no text hold one in every few dozen.
    if (controls > std::max<qsizetype>(8, bytes.size() / 512))
        return false;
    qsizetype keyLines = 0;
    qsizetype otherLines = 0;
    qsizetype at = 0;
    Line line;
    while (nextLine(bytes, at, line)) {
        // (A byte order mark may start the file, or a file joined to it.)
        qsizetype start = line.start;
        while (bytes.sliced(start, line.end - start).startsWith("\xEF\xBB\xBF"))
            start += 3;
        if (start < line.end && bytes[start] == '[')
            continue;
        if (line.equals >= start)
            ++keyLines;
        else
            ++otherLines;
    }
    // A line or two that is no setting among settings is skipped; a file mostly of such lines (a
    // sentence, a piece of a binary file) is none.
    return otherLines <= keyLines;
}

QString valueKey(qsizetype index)
{
    return u'v' + QString::number(index);
}

namespace {

void appendValue(QByteArray& out, qsizetype index, QByteArrayView value)
{
    out += valueKey(index).toLatin1();
    out += '=';
    out += value;
}

}  // namespace

QByteArray valuesFile(const QList<IniLine>& lines)
{
    QByteArray out = "[General]\n";
    // Each value is followed by the byte that ended it in the file (so that a backslash before
    // it pairs with it as it did there) and a line break (which also ends a comment that a ';'
    // starts). The value that ran to the end of the file comes last, with nothing after it.
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].end == 0) {
            last = i;
            continue;
        }
        appendValue(out, i, lines[i].value);
        out += lines[i].end;
        out += '\n';
    }
    if (last >= 0)
        appendValue(out, last, lines[last].value);
    return out;
}

}  // namespace platform::inifile
