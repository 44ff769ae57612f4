/*
 * Turns the text of one macro line into a TaggedCommand, and builds such texts from values. parse
 * takes the kind from the first KindTags entry the text starts with, then reads that kind's values
 * from what follows the tag. The builders write the layouts parse reads.
 */
#include "taggedcommand.h"

#include "numbertext.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Kind = TaggedCommand::Kind;

struct KindTag
{
    Kind kind;
    const char *tag;
};

// In the order the kinds are tested; a bus line is told apart from a light-box line by its
// first tag alone.
constexpr KindTag KindTags[] = {
    {Kind::Preset, "(CORVESSA:)"},
    {Kind::Delay, "(DELAY:)"},
    {Kind::Media, "(WAV:)"},
    {Kind::RollCall, "(ROLLCALL:)"},
    {Kind::Custom, "(CUSTOM:)"},
    {Kind::SubMacro, "(SUBMACRO:)"},
    {Kind::EnableMacro, "(ENABLEMACRO:)"},
    {Kind::DisableMacro, "(DISABLEMACRO:)"},
    {Kind::CancelMacro, "(CANCELMACRO:)"},
    {Kind::Email, "(EMAIL:)"},
    {Kind::Prismel, "(PRISMEL:)"},
    {Kind::PlanView, "(PLANVIEW:)"},
    {Kind::StoredLine, "(STOREDLINE:)"},
};

// A fade is stored to the precision its five characters carry: 12.345 is 12.34.
constexpr qsizetype FadeWindow = 5;

// The leading number right after the first occurrence of tag at or after from, read from at
// most window characters; 0 without one.
double numberAfter(const QString &text, const QString &tag, qsizetype from = 0, qsizetype window = -1)
{
    // A window of -1 reads to the end of the text.
    const qsizetype at = text.indexOf(tag, from);
    if (at < 0)
        return 0;
    return NumberText::leadingNumber(QStringView(text).mid(at + tag.size(), window));
}

int wholeAfter(const QString &text, const QString &tag, qsizetype from = 0)
{
    const double value = numberAfter(text, tag, from);
    // The value is rounded by NumberText::roundHalfEven, and the clamp to ±1e9 keeps the cast to
    // int in range for any huge number in the text.
    return static_cast<int>(std::clamp(NumberText::roundHalfEven(value), -1e9, 1e9));
}

} // namespace

QString TaggedCommand::tag(Kind kind)
{
    // Channel lines share the preset tag and have no entry in KindTags. A kind with no entry, such
    // as None, gets an empty tag.
    if (kind == Kind::Channel)
        return QStringLiteral("(CORVESSA:)");
    for (const KindTag &k : KindTags)
        if (k.kind == kind)
            return QString::fromLatin1(k.tag);
    return QString();
}

TaggedCommand TaggedCommand::parse(const QString &command)
{
    TaggedCommand c;
    // The first match wins; a text with no known tag stays None.
    for (const KindTag &k : KindTags) {
        const QString t = QString::fromLatin1(k.tag);
        if (command.startsWith(t)) {
            c.kind = k.kind;
            break;
        }
    }
    // For None the tag is empty, so value is the whole text.
    const QString tagText = tag(c.kind);
    const QString value = command.mid(tagText.size());
    switch (c.kind) {
    case Kind::None:
        break;
    case Kind::Preset:
    case Kind::Channel: {
        // Values are searched for only after the tag. A "(PRESET:)" anywhere after it makes a
        // preset line; otherwise the line becomes Channel. Example: "(CORVESSA:) (AREA:)3
        // (CHANNEL:)12 (LEVEL:)50 (FADE:)2" gives area 3, channel 12, level 50 and fade 2.
        const qsizetype start = tagText.size();
        c.bus.area = wholeAfter(command, QStringLiteral("(AREA:)"), start);
        c.bus.fade = numberAfter(command, QStringLiteral("(FADE:)"), start, FadeWindow);
        if (command.indexOf(QStringLiteral("(PRESET:)"), start) >= 0) {
            c.bus.isPreset = true;
            c.bus.preset = wholeAfter(command, QStringLiteral("(PRESET:)"), start);
        } else {
            c.kind = Kind::Channel;
            c.bus.isPreset = false;
            c.bus.channel = wholeAfter(command, QStringLiteral("(CHANNEL:)"), start);
            c.bus.levelPercent = numberAfter(command, QStringLiteral("(LEVEL:)"), start);
        }
        break;
    }
    case Kind::Delay:
        c.delay = NumberText::leadingNumber(value);
        break;
    case Kind::Email:
    case Kind::StoredLine:
        // The cast cuts the number to a whole key, toward zero.
        c.id = static_cast<qint64>(NumberText::leadingNumber(value));
        break;
    case Kind::Prismel:
        // The key is the number after "(LEVEL:)", the field the prismel builder fills with the
        // level's key.
        c.id = static_cast<qint64>(numberAfter(command, QStringLiteral("(LEVEL:)"), tagText.size()));
        break;
    case Kind::PlanView: {
        // The key stands between the path written twice; a label may hold brackets of its own.
        static const QRegularExpression key(QStringLiteral("\\(KEY:\\)(-?\\d+)key\\(FULLPATH:\\)"));
        // Example: "(PLANVIEW:)Project\Hall(KEY:)7key(FULLPATH:)Project\Hall" gives id 7 and text
        // "Project\Hall", the path before "(KEY:)". Without a match the id is 0 and the text is
        // the whole value.
        const QRegularExpressionMatch m = key.match(command);
        c.id = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        c.text = m.hasMatch() ? command.mid(tagText.size(), m.capturedStart() - tagText.size()) : value;
        break;
    }
    default:
        c.text = value;
        break;
    }
    return c;
}

QString TaggedCommand::number(double value)
{
    // 'g' format with 15 significant digits: 0.02 becomes "0.02" and 5405 becomes "5405".
    return QString::number(value, 'g', 15);
}

QString TaggedCommand::preset(int area, int preset, const QString &fade)
{
    return QStringLiteral("(CORVESSA:) (AREA:)%1 (PRESET:)%2 (FADE:)%3").arg(area).arg(preset).arg(fade);
}

QString TaggedCommand::channel(int area, int channel, const QString &level, const QString &fade)
{
    // level and fade are filled by one arg call, so a level text holding "%4" is not replaced by
    // the fade.
    return QStringLiteral("(CORVESSA:) (AREA:)%1 (CHANNEL:)%2 (LEVEL:)%3 (FADE:)%4")
        .arg(area)
        .arg(channel)
        .arg(level, fade);
}

QString TaggedCommand::delayLine(double seconds)
{
    return tag(Kind::Delay) + number(seconds);
}

QString TaggedCommand::named(Kind kind, const QString &value)
{
    return tag(kind) + value;
}

QString TaggedCommand::email(qint64 emailId)
{
    return tag(Kind::Email) + QString::number(emailId);
}

QString TaggedCommand::prismel(int box, const QString &channel, qint64 levelId)
{
    return QStringLiteral("(PRISMEL:) (LIGHTBOX:)%1 (CHANNEL:)%2 (LEVEL:)%3")
        .arg(box)
        .arg(channel)
        .arg(levelId);
}

QString TaggedCommand::planView(const QString &path, qint64 treeViewId)
{
    // The path is written twice, around the key; parse keeps the first copy.
    return tag(Kind::PlanView) + path + QStringLiteral("(KEY:)") + QString::number(treeViewId) +
           QStringLiteral("key(FULLPATH:)") + path;
}

QString TaggedCommand::storedLine(qint64 macroDetailsId)
{
    return tag(Kind::StoredLine) + QString::number(macroDetailsId);
}
