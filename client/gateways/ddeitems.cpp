#include "ddeitems.h"

#include "numbertext.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace {
const QString SetAreaPrefix = QStringLiteral("SetArea");
const QString StatusAreaPrefix = QStringLiteral("StatusArea");
const QString Area1 = QStringLiteral("Area1");
const QString SetAreaPreset = QStringLiteral("SetAreaPreset");
const QString RequestAreaPreset = QStringLiteral("RequestAreaPreset");
const QString StatusofAreaPreset = QStringLiteral("StatusofAreaPreset");
const QString Macro = QStringLiteral("Macro");
const QString SystemRestart = QStringLiteral("System Restart");

// A whole text read as one decimal number (blanks around it allowed); nothing when the text is
// not a number or its rounded value does not fit a 16-bit integer.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double r = NumberText::roundHalfEven(v);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(r);
}

// The leading number of a text, but only when the text does start with one: a text such as
// "x,3" names no area at all rather than area 0 (every area).
std::optional<double> leadingNumber(const QString &text)
{
    static const QRegularExpression startsWithNumber(QStringLiteral("^\\s*[+-]?\\s*(\\d|\\.\\d)"));
    if (!startsWithNumber.match(text).hasMatch())
        return std::nullopt;
    return NumberText::leadingNumber(text);
}
} // namespace

DdeItems::DdeItems(Actions actions) : m_actions(std::move(actions))
{
    reset();
}

void DdeItems::reset()
{
    m_texts.clear();
    // Area 1 is recalled through "Area1"; its status item is published like the others.
    for (int area = 1; area <= 255; ++area) {
        if (area >= 2)
            m_texts.insert(SetAreaPrefix + QString::number(area), QStringLiteral("Unknown"));
        m_texts.insert(StatusAreaPrefix + QString::number(area), QStringLiteral("Unknown"));
    }
    m_texts.insert(Area1, Area1);
    m_texts.insert(SetAreaPreset, SetAreaPreset);
    m_texts.insert(RequestAreaPreset, RequestAreaPreset);
    m_texts.insert(StatusofAreaPreset, StatusofAreaPreset);
    m_texts.insert(Macro, QStringLiteral("Macroname"));
}

void DdeItems::setText(const QString &item, const QString &text)
{
    auto it = m_texts.find(item);
    if (it == m_texts.end() || *it == text)
        return;
    *it = text;
    if (m_actions.changed)
        m_actions.changed(item, text);
}

bool DdeItems::poke(const QString &item, const QString &text)
{
    if (!m_texts.contains(item) || text.size() > MaxPokeLength)
        return false;
    setText(item, text);
    if (item == Area1)
        setArea(1, item, text);
    else if (item == SetAreaPreset)
        setAreaPreset(text);
    else if (item == RequestAreaPreset)
        requestAreaPreset(text);
    else if (item == Macro)
        macro(text);
    else if (item.startsWith(SetAreaPrefix))
        setArea(item.mid(SetAreaPrefix.size()).toInt(), item, text);
    // A poke into a status item only changes its text.
    return true;
}

void DdeItems::setArea(int area, const QString &item, const QString &value)
{
    // 0 to 96 recalls (0 sends nothing); anything else, a text that is no number included,
    // is left in the item as poked.
    bool ok = false;
    const double raw = QLocale::c().toDouble(value.trimmed(), &ok);
    const std::optional<int> preset = wholeNumber(value);
    if (!ok || !preset || raw < 0 || raw >= 97 || *preset > 96)
        return;
    if (*preset > 0 && m_actions.goAreaPreset)
        m_actions.goAreaPreset(area, *preset);
    setText(item, QStringLiteral("0"));
}

void DdeItems::setAreaPreset(const QString &value)
{
    if (value.isEmpty())
        return;
    // A refusal names the part of the text that is wrong, as the peer wrote it.
    const auto refuse = [&](const QString &why) {
        if (m_actions.refused)
            m_actions.refused(QStringLiteral("SetAreaPreset \"%1\": %2").arg(value.left(40), why));
    };
    const std::optional<double> a = leadingNumber(value);
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (!a) {
        refuse(QStringLiteral("names no area"));
    } else if (*a < 0 || NumberText::roundHalfEven(*a) > 255) {
        refuse(QStringLiteral("area %1 is not 0 to 255").arg(QLocale::c().toString(*a, 'g', 12)));
    } else if (comma >= 1) {
        const int area = int(NumberText::roundHalfEven(*a));
        const std::optional<double> p = leadingNumber(value.mid(comma + 1));
        const double preset = p ? NumberText::roundHalfEven(*p) : 0;
        if (preset >= 1 && preset <= 96) {
            if (m_actions.goAreaPreset)
                m_actions.goAreaPreset(area, int(preset));
        } else if (preset != 0) {
            refuse(QStringLiteral("preset %1 is not 1 to 96").arg(QLocale::c().toString(preset, 'g', 12)));
        }
    }
    setText(SetAreaPreset, QString());
}

void DdeItems::requestAreaPreset(const QString &value)
{
    if (value.isEmpty())
        return;
    const std::optional<double> a = leadingNumber(value);
    if (a && *a >= 0 && *a < 256) {
        const int area = int(NumberText::roundHalfEven(*a));
        if (area <= 255 && m_actions.askCurrentPreset)
            m_actions.askCurrentPreset(area);
    }
    setText(RequestAreaPreset, QString());
}

void DdeItems::macro(const QString &value)
{
    if (value.isEmpty())
        return;
    // Restarting the client is for the operator's own macros, never for a peer on the desktop bus.
    if (value.trimmed().compare(SystemRestart, Qt::CaseInsensitive) == 0) {
        if (m_actions.refused)
            m_actions.refused(QStringLiteral("\"System Restart\" is not started from the desktop bus"));
    } else if (m_actions.runMacro) {
        m_actions.runMacro(value);
    }
    setText(Macro, QString());
}

void DdeItems::presetHeard(int area, int preset)
{
    if (area < 1 || area > 255 || preset < 1)
        return;
    setText(StatusAreaPrefix + QString::number(area), QString::number(preset));
    setText(StatusofAreaPreset, QString::number(area) + QLatin1Char(',') + QString::number(preset));
}
