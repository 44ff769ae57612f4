#pragma once

#include <QString>

// Windows metafile drawings are shown as SVG: libwmf's wmf2svg converts each .wmf once, into a
// cache outside the drawings folder, keyed by the file's path, size and time.
namespace WmfConverter {
bool isMetafile(const QString &path);
// The SVG to show for a .wmf; empty with a reason when the conversion fails.
QString svgFor(const QString &wmfPath, QString *error);
// The program that converts ("wmf2svg" on the PATH unless set).
void setProgram(const QString &program);
} // namespace WmfConverter
