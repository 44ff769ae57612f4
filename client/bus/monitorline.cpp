/*
 * Tidies a monitor line's texts for display and gives the log a sortable time stamp.
 */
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
    // A blank stamp gives an invalid moment without parsing, so stampForLog() returns the text as
    // it came.
    moment = timeDateStamp.trimmed().isEmpty() ? QDateTime() : DateText::parseDateTime(timeDateStamp);
}

QString MonitorLine::stampForLog() const
{
    return moment.isValid() ? DateText::iso(moment) : timeDateStamp;
}
