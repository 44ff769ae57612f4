/*
 * Loads a macro's MacrosDetails rows with one joined query and turns each row into a WorkingLine.
 * actionsOf lists every action a row holds as display text plus tagged command, or display alone
 * when a referenced row is gone. read then folds these into one line. A single commandable action
 * becomes that command. Several actions, or any without a command, become a storedLine reference
 * that the saver copies back unchanged. Light-box levels and plan-view paths are looked up per row
 * through LightBoxStore and the caller's PlanViewPath.
 */
#include "macrolinereader.h"

#include "lightboxstore.h"
#include "macrolinepacket.h"
#include "macrotables.h"
#include "taggedcommand.h"
#include "velonpacket.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

using Kind = TaggedCommand::Kind;

// These indexes must follow LineQuery's select list column for column; adding or moving a column
// in one without the other reads the wrong values.
enum Column
{
    DetailsId,
    CorvessaId,
    SubMacro,
    CancelMacro,
    EnableMacro,
    DisableMacro,
    Rollcall,
    Area,
    Preset,
    Fade,
    Channel,
    Level,
    Delay,
    AreaNameRows,
    AreaName,
    PresetName,
    WavFileId,
    WavFile,
    CustomCodeId,
    CustomCodeName,
    EmailId,
    EmailName,
    LevelId,
    Channelname,
    TreeViewId,
    Description,
    CorvessaRowId,
    CorvessaPacket,
};

// The LEFT JOINs leave the joined columns Null when a referenced row is gone; this is how
// actionsOf tells a missing row from a present one. Each name subselect takes the lowest-id match.
// The COUNT lets an area that has a name row be told apart from one without, even if that name is
// Null.
const char *const LineQuery =
    "SELECT d.MacroDetails_ID, d.Corvessa_ID, d.SubMacro, d.CancelMacro, d.EnableMacro, d.DisableMacro,"
    " d.Rollcall, c.Area, c.Preset, c.Fade, c.Channel, c.Level, d.Delay,"
    " (SELECT COUNT(*) FROM AreaNames WHERE AreaNames.Area = c.Area),"
    " (SELECT AreaName FROM AreaNames WHERE AreaNames.Area = c.Area ORDER BY Area_ID LIMIT 1),"
    " (SELECT PresetName FROM PresetNames WHERE PresetNames.Area = c.Area AND PresetNames.Preset = c.Preset"
    "   ORDER BY Preset_ID LIMIT 1),"
    " d.WAVfile_ID, w.WAVFile, d.CustomCode_ID, cc.CustomCodeName, d.Email_ID, e.EmailName,"
    " d.PrismelChannelLevel_ID,"
    " (SELECT Channelname FROM AreaChannels WHERE AreaChannels.Area = c.Area AND AreaChannels.Channel = "
    "c.Channel"
    "   ORDER BY AreaChannels_ID LIMIT 1),"
    " d.TreeView_ID, d.Description, c.Corvessa_ID, c.CorvessaRS232"
    " FROM MacrosDetails d"
    " LEFT JOIN Corvessa c ON c.Corvessa_ID = d.Corvessa_ID"
    " LEFT JOIN WAVfiles w ON w.WAVfile_ID = d.WAVfile_ID"
    " LEFT JOIN CustomCodes cc ON cc.CustomCode_ID = d.CustomCode_ID"
    " LEFT JOIN Emails e ON e.Email_ID = d.Email_ID"
    " WHERE d.Macro_ID = ?"
    " ORDER BY d.MacroDetails_ID";

// This is true for any non-Null value, including 0 and empty text.
bool has(const QSqlQuery &q, int column)
{
    return !q.value(column).isNull();
}

// A reference column that names a row: not Null and not 0.
bool refers(const QSqlQuery &q, int column)
{
    return has(q, column) && q.value(column).toLongLong() != 0;
}

QString fadeText(double fade)
{
    // Always one decimal place, so 2 becomes "2.0" and 1.5 stays "1.5".
    return QString::number(fade, 'f', 1);
}

// One action of a row: its display and command texts, or a display alone when it cannot be
// turned back into a command (the row it refers to is gone).
struct Action
{
    QString display;
    QString command;
};

// The texts of a bus line from its values and the names of its area, preset and channel.
Action busAction(bool areaNamed, const QString &areaName, const QVariant &presetName,
                 const QString &channelName, const MacroLinePacket::Values &v)
{
    // Without an area name row the area shows by number, for example "Area 4".
    const QString a = areaNamed ? areaName : QStringLiteral("Area %1").arg(v.area);
    // A channel line shows the level and fade, and the channel name is appended directly after the
    // channel number.
    if (!v.isPreset)
        return {a + QStringLiteral(", Channel %1").arg(v.channel) + channelName +
                    QStringLiteral(" to %1% over %2sec")
                        .arg(TaggedCommand::number(v.levelPercent), fadeText(v.fade)),
                TaggedCommand::channel(v.area, v.channel, TaggedCommand::number(v.levelPercent),
                                       TaggedCommand::number(v.fade))};
    // A Null preset name falls back to the number, for example "Preset 3".
    const QString p = presetName.isNull() ? QStringLiteral("Preset %1").arg(v.preset) : presetName.toString();
    return {a + QStringLiteral(" to ") + p + QStringLiteral(" over ") + fadeText(v.fade) +
                QStringLiteral("sec"),
            TaggedCommand::preset(v.area, v.preset, TaggedCommand::number(v.fade))};
}

// The same with the names looked up.
Action busAction(const QSqlDatabase &db, const MacroLinePacket::Values &v)
{
    // This gives nothing when the query fails or finds no row. A found row whose value is Null
    // still counts as found.
    auto first = [&](const QString &sql, const QVariantList &values) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &value : values)
            q.addBindValue(value);
        return q.exec() && q.next() ? std::optional<QVariant>(q.value(0)) : std::nullopt;
    };
    const auto area =
        first(QStringLiteral("SELECT AreaName FROM AreaNames WHERE Area = ? ORDER BY Area_ID"), {v.area});
    const auto preset = first(
        QStringLiteral("SELECT PresetName FROM PresetNames WHERE Area = ? AND Preset = ? ORDER BY Preset_ID"),
        {v.area, v.preset});
    const auto channel = first(
        QStringLiteral(
            "SELECT Channelname FROM AreaChannels WHERE Area = ? AND Channel = ? ORDER BY AreaChannels_ID"),
        {v.area, v.channel});
    // Only the presence of an area row picks the named form, so a found but Null area name shows
    // as empty text.
    return busAction(area.has_value(), area.value_or(QVariant()).toString(), preset.value_or(QVariant()),
                     channel.value_or(QVariant()).toString(), v);
}

// The actions of a row; false (*error set) when a light-box level it names could not be read.
bool actionsOf(const QSqlDatabase &db, const QSqlQuery &q, const MacroLineReader::PlanViewPath &planViewPath,
               QList<Action> *out, QString *error)
{
    QList<Action> &actions = *out;
    actions.clear();
    // The actions are appended in a fixed order: bus, delay, media, roll call, custom code, the
    // four macro columns, e-mail, light-box level, plan view. read joins their displays in this
    // order.
    if (refers(q, CorvessaId)) {
        // The bus row itself is gone. The placeholder has an empty command, so read keeps this
        // line by reference.
        if (!has(q, CorvessaRowId)) {
            actions.append(
                {QStringLiteral("<bus command %1 is missing>").arg(q.value(CorvessaId).toLongLong()), {}});
        } else if (has(q, Area)) {
            MacroLinePacket::Values v;
            v.area = q.value(Area).toInt();
            v.channel = q.value(Channel).toInt();
            v.isPreset = v.channel == 0;
            v.preset = q.value(Preset).toInt();
            v.levelPercent = q.value(Level).toDouble();
            v.fade = q.value(Fade).toDouble();
            actions.append(busAction(q.value(AreaNameRows).toInt() > 0, q.value(AreaName).toString(),
                                     q.value(PresetName), q.value(Channelname).toString(), v));
        } else if (const auto v =
                       MacroLinePacket::decode(MacroTables::packetText(q.value(CorvessaPacket)).toLatin1())) {
            // A row that holds only its packet: the values are read from the packet's bytes.
            actions.append(busAction(db, *v));
        } else {
            // The packet could not be decoded, so only its text is shown and there is no command.
            actions.append(
                {QStringLiteral("Send ") +
                     VelonPacket::trimmedText(MacroTables::packetText(q.value(CorvessaPacket)).toLatin1()),
                 {}});
        }
    }
    // A delay of 0 still counts, since only Null is skipped.
    if (has(q, Delay)) {
        const double d = q.value(Delay).toDouble();
        actions.append({MacroLineReader::delayText(d), TaggedCommand::delayLine(d)});
    }
    if (refers(q, WavFileId)) {
        if (has(q, WavFile))
            actions.append({QStringLiteral("play ") + q.value(WavFile).toString(),
                            TaggedCommand::named(Kind::Media, q.value(WavFile).toString())});
        else
            actions.append(
                {QStringLiteral("<media file %1 is missing>").arg(q.value(WavFileId).toLongLong()), {}});
    }
    if (has(q, Rollcall))
        actions.append({QStringLiteral("Rollcall: ") + q.value(Rollcall).toString(),
                        TaggedCommand::named(Kind::RollCall, q.value(Rollcall).toString())});
    if (refers(q, CustomCodeId)) {
        if (has(q, CustomCodeName))
            actions.append({QStringLiteral("Custom Code:") + q.value(CustomCodeName).toString(),
                            TaggedCommand::named(Kind::Custom, q.value(CustomCodeName).toString())});
        else
            actions.append(
                {QStringLiteral("<custom code %1 is missing>").arg(q.value(CustomCodeId).toLongLong()), {}});
    }
    // Each entry pairs a column with its caption and command kind. The column's text itself is the
    // macro name.
    const QList<std::tuple<int, const char *, Kind>> macroNames{
        {SubMacro, "Run: ", Kind::SubMacro},
        {CancelMacro, "Cancel: ", Kind::CancelMacro},
        {EnableMacro, "Enable Macro: ", Kind::EnableMacro},
        {DisableMacro, "Disable Macro: ", Kind::DisableMacro}};
    for (const auto &[column, caption, kind] : macroNames)
        if (has(q, column))
            actions.append({QString::fromLatin1(caption) + q.value(column).toString(),
                            TaggedCommand::named(kind, q.value(column).toString())});
    if (refers(q, EmailId)) {
        if (has(q, EmailName))
            actions.append({QStringLiteral("Email: ") + q.value(EmailName).toString(),
                            TaggedCommand::email(q.value(EmailId).toLongLong())});
        else
            actions.append({QStringLiteral("<e-mail %1 is missing>").arg(q.value(EmailId).toLongLong()), {}});
    }
    if (refers(q, LevelId)) {
        const LightBoxStore boxes(db);
        const qint64 id = q.value(LevelId).toLongLong();
        // A missing level is told apart from a failed read by lastError. Only a failure aborts the
        // whole read.
        if (const auto level = boxes.levelInBox(id)) {
            // A level whose box row is gone shows and stores the box values empty.
            const QString box = level->box ? QString::number(*level->box) : QString();
            const QString channel = level->channel ? QString::number(*level->channel) : QString();
            actions.append(
                {QStringLiteral("lightbox #%1: '%2' to %3").arg(box, level->channelDescription, level->name),
                 TaggedCommand::prismel(level->box.value_or(0), channel, level->id)});
        } else if (!boxes.lastError().isEmpty()) {
            *error = boxes.lastError();
            return false;
        } else {
            actions.append({QStringLiteral("<light-box level %1 is missing>").arg(id), {}});
        }
    }
    if (has(q, TreeViewId)) {
        const qint64 view = q.value(TreeViewId).toLongLong();
        // An empty PlanViewPath function is treated like a picker that lacks the view.
        const std::optional<QString> path = planViewPath ? planViewPath(view) : std::nullopt;
        if (path)
            actions.append({QStringLiteral("PlanView Nav:") + *path, TaggedCommand::planView(*path, view)});
        else
            actions.append({QStringLiteral("<plan view %1 is missing>").arg(view), {}});
    }
    return true;
}

} // namespace

// The caller's Lines are reset before anything is read, so a failure leaves them partly filled.
bool MacroLineReader::read(const QSqlDatabase &db, qint64 macroId, const PlanViewPath &planViewPath,
                           Lines *out, QString *error)
{
    *out = Lines();
    QSqlQuery q(db);
    // The rows are read once, in order, so a forward-only query is enough.
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(LineQuery));
    q.addBindValue(macroId);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        WorkingLine line;
        line.macroDetailsId = q.value(DetailsId).toLongLong();
        line.comment = q.value(Description).toString();
        QList<Action> actions;
        if (!actionsOf(db, q, planViewPath, &actions, error))
            return false;
        // Only here are lastDelay and lastPlanView set. A delay or view is recorded only when it
        // is the line's sole action, and a later such line overwrites an earlier one.
        if (actions.size() == 1 && !actions.first().command.isEmpty()) {
            line.display = actions.first().display;
            line.command = actions.first().command;
            if (has(q, Delay))
                out->lastDelay = q.value(Delay).toDouble();
            if (has(q, TreeViewId))
                out->lastPlanView = q.value(TreeViewId).toLongLong();
        } else if (actions.isEmpty()) {
            // Nothing but a comment: an untagged command stores exactly that again.
            line.display = QStringLiteral("(no action)");
        } else {
            // For example, a row with a bus command and a delay shows "... + Delay for 5.0 secs ".
            // It keeps its row by MacroDetails_ID, so the saver copies it as stored.
            QStringList parts;
            for (const Action &a : actions)
                parts << a.display;
            line.display = parts.join(QStringLiteral(" + "));
            line.command = TaggedCommand::storedLine(line.macroDetailsId);
        }
        out->lines.append(line);
    }
    // A failure while fetching rows ends the loop like the end of the data; this check tells the
    // two apart.
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

MacroLineReader::DelaySplit MacroLineReader::splitDelay(double seconds)
{
    DelaySplit s;
    // trunc rounds toward zero. For 125 seconds this gives 0 hours, 2 minutes and 5 seconds.
    s.hours = static_cast<int>(std::trunc(seconds / 3600));
    s.minutes = static_cast<int>(std::trunc((seconds - s.hours * 3600.0) / 60));
    s.seconds = seconds - s.hours * 3600.0 - s.minutes * 60.0;
    return s;
}

QString MacroLineReader::delayText(double seconds)
{
    const DelaySplit s = splitDelay(seconds);
    QString text = QStringLiteral("Delay for ");
    if (s.hours > 0)
        text += QStringLiteral("%1 hours ").arg(s.hours);
    if (s.minutes > 0)
        text += QStringLiteral("%1 mins ").arg(s.minutes);
    // The text keeps one decimal and a trailing space. 125 gives "Delay for 2 mins 5.0 secs ", and
    // 0 or a negative value gives just "Delay for ".
    if (s.seconds > 0)
        text += QStringLiteral("%1 secs ").arg(s.seconds, 0, 'f', 1);
    return text;
}
