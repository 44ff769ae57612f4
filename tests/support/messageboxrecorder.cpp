/*
 * While alive, routes every MessageBox request to a lambda that appends the box and returns the
 * fixed answer; the destructor installs an empty answerer again.
 */
#include "messageboxrecorder.h"

MessageBoxRecorder::MessageBoxRecorder(QMessageBox::StandardButton answer)
{
    MessageBox::setAnswerer([this, answer](const MessageBox::Shown &box) {
        m_shown.append(box);
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBox::setAnswerer({});
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const MessageBox::Shown &box : m_shown)
        out << box.text;
    return out;
}
