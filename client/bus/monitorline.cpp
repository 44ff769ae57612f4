#include "monitorline.h"

#include "datetext.h"
#include "numbertext.h"

void MonitorLine::normalise()
{
    const double presetValue = NumberText::leadingNumber(preset);
    if (presetValue == 0 || presetValue > 96)
        preset.clear();
    const double channelValue = NumberText::leadingNumber(channel);
    if (channelValue == 0 || channelValue > 255)
        channel.clear();
    if (channel.isEmpty() && preset.isEmpty())
        area.clear();
    if (channel.isEmpty())
        channelLevel.clear();
}

QString MonitorLine::stampForDisplay() const
{
    if (timeDateStamp.trimmed().isEmpty())
        return timeDateStamp;
    const QDateTime moment = DateText::parseDateTime(timeDateStamp);
    return moment.isValid() ? DateText::monitorStamp(moment) : timeDateStamp;
}
