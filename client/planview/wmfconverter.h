#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
class QTimer;

// Windows metafile drawings are shown as SVG: libwmf's wmf2svg converts each .wmf once, into a
// cache outside the drawings folder, keyed by the file's contents (a copy of a drawing converted
// once needs no second conversion). The conversion runs in the background: the window that asked
// goes on serving the bus and the operator, and applies the drawing when finished arrives.
class WmfConverter : public QObject
{
    Q_OBJECT
public:
    explicit WmfConverter(QObject *parent = nullptr);
    ~WmfConverter() override;

    static bool isMetafile(const QString &path);
    // The converted SVG of a .wmf when it is in the cache, else empty.
    static QString cachedSvg(const QString &wmfPath);
    // The program that converts ("wmf2svg" on the PATH unless set).
    static void setProgram(const QString &program);

    // Converts wmfPath unless its SVG is cached already; finished follows in either case, never
    // before start returns. A conversion still running is dropped (no finished for it).
    void start(const QString &wmfPath);
    void cancel();
    bool isRunning() const;

signals:
    // The SVG converted from wmfPath, or an empty svg with the reason.
    void finished(const QString &wmfPath, const QString &svg, const QString &error);

private:
    void done(const QString &svg, const QString &error);

    QPointer<QProcess> m_process;
    QTimer *m_timeout;
    QString m_wmf;
    QString m_svg;
    quint64 m_serial = 0;
};
