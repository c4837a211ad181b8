#pragma once

#include <QByteArray>
#include <QString>

class QImage;
class QWidget;

namespace korimo {

class Chart;
class Query;

// The two ways the chart leaves the screen: "保存曲线为图片文件" (Button6Click) and
// "打印体温曲线" (ToolButton1Click). Both take the chart as it stands; neither reads the database
// to draw it again.

// Saves the chart as a picture. `cycles` is the cycles query; its current row names the cycle
// (编号, 0 for none) and proposes the file name (说明). The file is a Windows bitmap under the
// chosen name with ".jpg" appended. Messages and questions go through platform::dialogs(); a file
// that cannot be written raises korimo::Error "Cannot create file \"<path>\". <reason>".
void savePictureCommand(QWidget* parent, Query& cycles, const Chart& chart);

// Prints the chart on one page of the default printer (platform::printer()), scaled into the
// rectangle the print layout gives for the chart's size. Raises korimo::Error when there is no
// default printer (no job starts) and passes on any error of the job after aborting it.
void printChartCommand(const Chart& chart);

namespace curve {

// The document title of every print job.
inline QString printJobTitle()
{
    return QStringLiteral("DBChart1");
}

// The image as an uncompressed Windows bitmap: 14-byte file header, 40-byte information header,
// 24-bit rows for an RGB32 image.
QByteArray encodeBitmap(const QImage& image);

// The picture file: the image as a bitmap, written through platform::writeFileAtomically().
void writePictureFile(const QImage& image, const QString& target);

} // namespace curve
} // namespace korimo
