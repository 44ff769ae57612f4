#include "settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <cctype>
#include <vector>

namespace {

// Longest file taken in: a settings file is a few kilobytes.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
// Programs of the suite may write one user's file at the same time (the client and a tool); one
// waits for the other this long.
constexpr int LockWaitMs = 10000;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line of the file (more than one physical line when a quoted value or an escaped line end
// runs on): where it lies, and the key it sets.
struct Line
{
    enum Kind
    {
        Other,
        Header,
        Setting
    };
    Kind kind = Other;
    qsizetype start = 0;
    qsizetype end = 0;  // before the line end
    qsizetype next = 0; // after the line end
    QString section;    // the section it lies in (a header: the section it opens); "" the general part
    QString key;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// A key or section name: %XX stands for a character the file cannot hold as it is; "\" is "/".
QString unescapedName(const QByteArray &name)
{
    QString key = QUrl::fromPercentEncoding(name.trimmed());
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key;
}

QByteArray escapedName(const QString &name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.' || c == ' ';
        if (plain)
            out += c;
        else if (c == '/')
            out += '\\';
        else
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

// Where a value ends: before its comment and the blanks in front of it. A value without quotes
// ends at a ";" that starts it or follows a blank, so that "port=2002;urp;" stays whole; in a
// quoted value, the settings reader's rule: at the first ";" outside the quotes.
qsizetype valueEnd(const QByteArray &data, qsizetype from, qsizetype to)
{
    const bool quoted = data.mid(from, to - from).contains('"');
    bool inQuotes = false;
    qsizetype end = to;
    for (qsizetype i = from; i < to; ++i) {
        const char c = data.at(i);
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes && (quoted || i == from || isBlank(data.at(i - 1)))) {
            end = i;
            break;
        }
    }
    while (end > from && (isBlank(data.at(end - 1)) || data.at(end - 1) == '\r'))
        --end;
    return end;
}

std::vector<Line> parse(const QByteArray &data)
{
    std::vector<Line> lines;
    QString section;
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        Line line;
        line.start = pos;
        qsizetype first = pos;
        while (first < size && isBlank(data.at(first)))
            ++first;
        const bool plainLine =
            first < size && (data.at(first) == ';' || data.at(first) == '#' || data.at(first) == '[');
        // Quotes and escaped line ends run on over line ends, as the settings reader takes them;
        // not in a comment.
        bool inQuotes = false;
        bool comment = plainLine;
        qsizetype equals = -1;
        qsizetype i = first;
        while (i < size) {
            const char c = data.at(i);
            if (c == '\n' && !inQuotes)
                break;
            if (!comment) {
                if (c == '\\') {
                    i += (i + 2 < size && data.at(i + 1) == '\r' && data.at(i + 2) == '\n') ? 3 : 2;
                    continue;
                }
                if (c == '"') {
                    inQuotes = !inQuotes;
                } else if (c == '=' && !inQuotes && equals < 0) {
                    equals = i;
                } else if (c == ';' && !inQuotes) {
                    comment = true; // the rest of the line is a comment to the settings reader
                }
            }
            ++i;
        }
        i = qMin(i, size);
        line.end = i;
        if (line.end > line.start && data.at(line.end - 1) == '\r')
            --line.end;
        line.next = i < size ? i + 1 : size;
        if (first < size && data.at(first) == '[') {
            const qsizetype close = data.indexOf(']', first);
            if (close > first && close < line.end) {
                line.kind = Line::Header;
                section = unescapedName(data.mid(first + 1, close - first - 1));
                if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                    section.clear();
            }
        } else if (!plainLine && equals > first) {
            line.kind = Line::Setting;
            line.key = unescapedName(data.mid(first, equals - first));
            line.valueStart = equals + 1;
            while (line.valueStart < line.end && isBlank(data.at(line.valueStart)))
                ++line.valueStart;
            line.valueEnd = valueEnd(data, line.valueStart, line.end);
        }
        line.section = section;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// A quoted value the way the settings reader unescapes it: blanks outside the quotes dropped
// around each part, the escapes of the format; the parts of a list (commas outside the quotes
// separate them) joined again by commas.
QString unquoted(const QByteArray &text)
{
    const qsizetype n = text.size();
    QStringList parts;
    QString current;
    bool list = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    qsizetype chopLimit = 0; // blanks from escapes stay
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
        chopLimit = current.size();
    };
    const auto chopBlanks = [&] {
        while (current.size() > chopLimit &&
               (current.endsWith(QLatin1Char(' ')) || current.endsWith(QLatin1Char('\t'))))
            current.chop(1);
    };
    const auto digitsFrom = [&](int base, int first) {
        uint code = uint(first);
        while (i < n) {
            bool ok = false;
            const uint digit = QByteArray(1, text.at(i)).toUInt(&ok, base);
            if (!ok)
                break;
            code = code * uint(base) + digit;
            ++i;
        }
        current += QChar(char16_t(code));
    };
    skipBlanks();
    while (i < n) {
        const char c = text.at(i);
        if (c == '\\') {
            if (++i >= n)
                break;
            const char e = text.at(i++);
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool known = false;
            for (const auto &code : codes) {
                if (e == code[0]) {
                    current += QLatin1Char(code[1]);
                    known = true;
                }
            }
            if (!known && e == 'x')
                digitsFrom(16, 0);
            else if (!known && e >= '0' && e <= '7')
                digitsFrom(8, e - '0');
            else if (!known && (e == '\n' || e == '\r') && i < n &&
                     (text.at(i) == '\n' || text.at(i) == '\r') && text.at(i) != e)
                ++i; // an escaped line end runs the value on
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!currentQuoted)
                chopBlanks();
            parts << current;
            current.clear();
            list = true;
            currentQuoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < n && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
                ++j;
            current += QString::fromUtf8(text.mid(i, j - i));
            i = j;
        }
    }
    if (!currentQuoted)
        chopBlanks();
    if (!list)
        return current;
    parts << current;
    return parts.join(QLatin1Char(','));
}

QString decoded(const QByteArray &written)
{
    return written.contains('"') ? unquoted(written) : QString::fromUtf8(written);
}

std::pair<QString, QString> sectionAndName(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), key};
    QString section = key.left(slash);
    if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        section.clear();
    return {section, key.mid(slash + 1)};
}

// The last line that sets key, or -1.
qsizetype lineOf(const std::vector<Line> &lines, const QString &key)
{
    const auto [section, name] = sectionAndName(key);
    for (qsizetype i = qsizetype(lines.size()) - 1; i >= 0; --i) {
        const Line &l = lines[std::size_t(i)];
        if (l.kind == Line::Setting && l.section == section && l.key == name)
            return i;
    }
    return -1;
}

QByteArray lineEnding(const QByteArray &data)
{
    const qsizetype newline = data.indexOf('\n');
    return newline > 0 && data.at(newline - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// The file's text with key set to value.
void apply(QByteArray &data, const QString &key, const QString &value)
{
    const std::vector<Line> lines = parse(data);
    const qsizetype at = lineOf(lines, key);
    if (at >= 0) {
        const Line &l = lines[std::size_t(at)];
        if (decoded(data.mid(l.valueStart, l.valueEnd - l.valueStart)) != value)
            data.replace(l.valueStart, l.valueEnd - l.valueStart, SettingsFile::encoded(value));
        return;
    }
    const auto [section, name] = sectionAndName(key);
    const QByteArray eol = lineEnding(data);
    const QByteArray setting = escapedName(name) + '=' + SettingsFile::encoded(value) + eol;
    // After the last key of the section (its last header when it has more than one), or after
    // that header; comments further down belong to what follows them.
    qsizetype insertAt = -1;
    for (const Line &l : lines) {
        if (l.section != section)
            continue;
        if (l.kind == Line::Header)
            insertAt = l.next;
        else if (l.kind == Line::Setting)
            insertAt = l.next;
    }
    if (insertAt >= 0) {
        if (insertAt == data.size() && !data.isEmpty() && !data.endsWith('\n')) {
            data += eol;
            insertAt = data.size();
        }
        data.insert(insertAt, setting);
        return;
    }
    if (!data.isEmpty() && !data.endsWith('\n'))
        data += eol;
    if (!data.isEmpty() && !data.endsWith(eol + eol) && data != eol)
        data += eol;
    const QByteArray header = section.isEmpty() ? QByteArrayLiteral("General") : escapedName(section);
    data += '[' + header + ']' + eol + setting;
}

QMutex &fileMutex()
{
    static QMutex mutex;
    return mutex;
}

bool readAll(const QString &path, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileBytes) {
        *error =
            QStringLiteral("%1 is larger than a settings file can be (%2 bytes)").arg(path).arg(file.size());
        return false;
    }
    *data = file.readAll();
    return true;
}

} // namespace

QString SettingsFile::read(const QString &path, const QString &key, bool *found)
{
    *found = false;
    QByteArray data;
    QString error;
    if (path.isEmpty() || !readAll(path, &data, &error))
        return {};
    const std::vector<Line> lines = parse(data);
    const qsizetype at = lineOf(lines, key);
    if (at < 0)
        return {};
    *found = true;
    const Line &l = lines[std::size_t(at)];
    return decoded(data.mid(l.valueStart, l.valueEnd - l.valueStart));
}

bool SettingsFile::write(const QString &path, const QList<Change> &changes, QString *error)
{
    QString reason;
    QString *why = error ? error : &reason;
    QMutexLocker inProcess(&fileMutex());
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *why = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        *why = lock.error() == QLockFile::LockFailedError
                   ? QStringLiteral("%1 is being written by another program (%1.lock)").arg(path)
                   : QStringLiteral("cannot write beside %1 (%1.lock): the folder is not writable").arg(path);
        return false;
    }
    QByteArray data;
    if (!readAll(path, &data, why))
        return false;
    const QByteArray before = data;
    for (const Change &change : changes)
        apply(data, change.key, change.value);
    if (data == before && QFileInfo::exists(path))
        return true;
    const QDateTime previous = QFileInfo(path).lastModified();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // A settings object knows a file has changed by its size and time; two writes of the same size
    // within one tick of the file system's clock would look like none.
    if (previous.isValid() && QFileInfo(path).lastModified() <= previous) {
        QFile written(path);
        if (written.open(QIODevice::Append))
            written.setFileTime(previous.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
}

bool SettingsFile::write(QSettings &store, const QList<Change> &changes, QString *error)
{
    QList<Change> full = changes;
    const QString group = store.group();
    if (!group.isEmpty()) {
        for (Change &c : full)
            c.key = group + QLatin1Char('/') + c.key;
    }
    const bool written = write(store.fileName(), full, error);
    store.sync(); // nothing of its own to write: it reads the file again
    return written;
}

QByteArray SettingsFile::encoded(const QString &value)
{
    bool plain = !value.startsWith(QLatin1Char(' ')) && !value.endsWith(QLatin1Char(' ')) &&
                 !value.startsWith(QLatin1Char('\t')) && !value.endsWith(QLatin1Char('\t'));
    for (const QChar c : value) {
        if (c < QLatin1Char(' ') || c == QChar(0x7f) || c == QLatin1Char('"') || c == QLatin1Char('\\') ||
            c == QLatin1Char(';') || c == QLatin1Char(','))
            plain = false;
    }
    if (plain)
        return value.toUtf8();
    QString out = QStringLiteral("\"");
    bool hexRunsOn = false; // a hex escape takes every hex digit after it
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool hexDigit = u < 0x80 && isxdigit(int(u));
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QStringLiteral("\\n");
        } else if (u == '\r') {
            out += QStringLiteral("\\r");
        } else if (u == '\t') {
            out += QStringLiteral("\\t");
        } else if (u < 0x20 || u == 0x7f || (hexRunsOn && hexDigit)) {
            out += QStringLiteral("\\x") + QString::number(uint(u), 16);
            hexRunsOn = true;
            continue;
        } else {
            out += c;
        }
        hexRunsOn = false;
    }
    return (out + QLatin1Char('"')).toUtf8();
}
