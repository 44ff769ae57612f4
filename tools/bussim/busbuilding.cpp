/*
 * Builds a BusBuilding from JSON text, from a file, or from fixed default values. fromJson parses
 * the document and hands its optional "areas", "devices" and "sensors" lists, in that order, to
 * readList, which passes each object to its item reader. All readers share one Reader, which
 * checks integer ranges and keeps only the first error message. The first failure ends the read,
 * and then no building is returned.
 */
#include "busbuilding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads an integer member within [low, high]; a missing member gives fallback when one is allowed.
class Reader
{
public:
    // error may be null, and fail() then records nothing.
    explicit Reader(QString *error) : m_error(error) {}

    std::optional<int> number(const QJsonObject &object, const QString &key, int low, int high,
                              const QString &where, std::optional<int> fallback = std::nullopt)
    {
        const QJsonValue value = object.value(key);
        // A missing member with a fallback returns the fallback as given, without the range check;
        // without a fallback, a missing member fails like any bad value.
        if (value.isUndefined() && fallback)
            return fallback;
        // Non-numbers give -1, but isDouble rejects them anyway; 2.5 fails the whole-number test
        // and 300 fails a 0..255 range.
        const double d = value.toDouble(-1);
        if (!value.isDouble() || d != static_cast<int>(d) || d < low || d > high) {
            fail(QStringLiteral("%1: \"%2\" must be a whole number from %3 to %4")
                     .arg(where, key)
                     .arg(low)
                     .arg(high));
            return std::nullopt;
        }
        return static_cast<int>(d);
    }

    void fail(const QString &message)
    {
        // Only the first message is kept, so when several members are bad the report names the
        // first one read.
        if (m_error && m_error->isEmpty())
            *m_error = message;
    }

private:
    QString *m_error;
};

bool readArea(const QJsonObject &object, const QString &where, Reader &reader, BusBuilding &building)
{
    // All three members are read before any is checked, so when area and channels are both bad,
    // the error names area.
    const auto area = reader.number(object, QStringLiteral("area"), 1, 255, where);
    const auto channels = reader.number(object, QStringLiteral("channels"), 1, 256, where);
    const auto initial = reader.number(object, QStringLiteral("preset"), 1, 256, where, 1);
    if (!area || !channels || !initial)
        return false;
    // A repeated area number is refused rather than replaced.
    if (building.areas.contains(*area)) {
        reader.fail(QStringLiteral("%1: area %2 is listed twice").arg(where).arg(*area));
        return false;
    }
    BusBuilding::Area out;
    out.channels = *channels;
    out.initialPreset = *initial;
    // A missing or non-list "presets" gives an empty list and no stored presets; a non-object
    // entry has no "preset" member and fails.
    const QJsonArray presets = object.value(QStringLiteral("presets")).toArray();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString at = QStringLiteral("%1.presets[%2]").arg(where).arg(i);
        const QJsonObject preset = presets.at(i).toObject();
        const auto number = reader.number(preset, QStringLiteral("preset"), 1, 256, at);
        if (!number)
            return false;
        const QJsonArray levels = preset.value(QStringLiteral("levels")).toArray();
        // A preset may list fewer levels than the area has channels, but not more: with 4
        // channels, 5 levels fail.
        if (levels.size() > *channels) {
            reader.fail(
                QStringLiteral("%1: %2 levels for %3 channels").arg(at).arg(levels.size()).arg(*channels));
            return false;
        }
        QList<int> bytes;
        for (const QJsonValue &level : levels) {
            const double d = level.toDouble(-1);
            if (!level.isDouble() || d != static_cast<int>(d) || d < 0 || d > 255) {
                reader.fail(QStringLiteral("%1: every level must be a byte 0 to 255").arg(at));
                return false;
            }
            bytes.append(static_cast<int>(d));
        }
        // A preset number listed twice keeps the later entry's levels.
        out.presetLevels.insert(*number, bytes);
    }
    building.areas.insert(*area, out);
    return true;
}

bool readDevice(const QJsonObject &object, const QString &where, Reader &reader, BusBuilding &building)
{
    const auto code = reader.number(object, QStringLiteral("code"), 0, 255, where);
    const auto box = reader.number(object, QStringLiteral("box"), 0, 255, where);
    const auto major = reader.number(object, QStringLiteral("major"), 0, 255, where);
    const auto minor = reader.number(object, QStringLiteral("minor"), 0, 255, where);
    if (!code || !box || !major || !minor)
        return false;
    // A device key given twice keeps the later version, with no error.
    building.devices.insert({*code, *box}, {*major, *minor});
    return true;
}

bool readSensor(const QJsonObject &object, const QString &where, Reader &reader, BusBuilding &building)
{
    const auto box = reader.number(object, QStringLiteral("box"), 1, 255, where);
    // The upper bound is what the two lux bytes of a sensor reply can carry.
    const auto lux = reader.number(object, QStringLiteral("lux"), 0, 65535, where);
    if (!box || !lux)
        return false;
    building.sensorLux.insert(*box, *lux);
    return true;
}

using ItemReader = bool (*)(const QJsonObject &, const QString &, Reader &, BusBuilding &);

bool readList(const QJsonObject &root, const QString &key, ItemReader readItem, Reader &reader,
              BusBuilding &building)
{
    const QJsonValue value = root.value(key);
    // A missing list is not an error and adds nothing.
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        reader.fail(QStringLiteral("\"%1\" must be a list").arg(key));
        return false;
    }
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("%1[%2]").arg(key).arg(i);
        if (!list.at(i).isObject()) {
            reader.fail(QStringLiteral("%1 must be an object").arg(where));
            return false;
        }
        // The first bad item ends this list and the whole read.
        if (!readItem(list.at(i).toObject(), where, reader, building))
            return false;
    }
    return true;
}

} // namespace

BusBuilding BusBuilding::defaultBuilding()
{
    BusBuilding building;
    // Areas 1 to 8 each get the same four-channel setup, starting in preset 1.
    for (int number = 1; number <= 8; ++number) {
        Area area;
        area.channels = 4;
        area.initialPreset = 1;
        area.presetLevels.insert(1, {1, 1, 1, 1});
        area.presetLevels.insert(2, {128, 128, 128, 128});
        area.presetLevels.insert(3, {191, 191, 191, 191});
        area.presetLevels.insert(4, {255, 255, 255, 255});
        building.areas.insert(number, area);
    }
    building.devices.insert({0x10, 1}, {2, 5});
    building.devices.insert({0x10, 2}, {2, 5});
    building.devices.insert({0xA5, 1}, {1, 3});
    building.sensorLux.insert(1, 300);
    building.sensorLux.insert(2, 1200);
    return building;
}

std::optional<BusBuilding> BusBuilding::fromJson(const QByteArray &json, QString *error)
{
    QString message;
    Reader reader(&message);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    BusBuilding building;
    // A null document means the text did not parse; the offset given is the parser's byte offset.
    if (document.isNull()) {
        reader.fail(
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    } else if (!document.isObject()) {
        reader.fail(QStringLiteral("the building must be a JSON object"));
    } else {
        const QJsonObject root = document.object();
        // The && chain reads devices only if areas succeeded, and sensors only if devices did.
        if (readList(root, QStringLiteral("areas"), readArea, reader, building) &&
            readList(root, QStringLiteral("devices"), readDevice, reader, building) &&
            readList(root, QStringLiteral("sensors"), readSensor, reader, building))
            return building;
    }
    // With error null the message is dropped, and only the nullopt tells of the failure.
    if (error)
        *error = message;
    return std::nullopt;
}

std::optional<BusBuilding> BusBuilding::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString message;
    auto building = fromJson(file.readAll(), &message);
    // A parse failure is prefixed with the path, as in "path: areas[0]: area 3 is listed twice".
    if (!building && error)
        *error = QStringLiteral("%1: %2").arg(path, message);
    return building;
}
