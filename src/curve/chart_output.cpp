/*
 * Saves the drawn curve as a bitmap file, or prints it. savePictureCommand checks that there is a
 * cycle and asks for a name. It confirms before replacing an existing file, then encodes
 * chart.renderImage() to BMP in memory and writes it atomically. printChartCommand reads the page
 * size and resolution from the printer and fits the chart with computePrintLayout. It then paints
 * inside a job that is aborted if painting throws.
 */
#include "curve/chart_output.h"

#include "chart/chart.h"
#include "chart/print_layout.h"
#include "core/error.h"
#include "data/query.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/printer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace korimo {

namespace curve {

QByteArray encodeBitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    // A writer failure becomes an Error carrying the writer's message, raised before
    // writePictureFile touches the target.
    if (!writer.write(image))
        throw Error(writer.errorString());
    return bytes;
}

void writePictureFile(const QImage& image, const QString& target)
{
    const QByteArray bytes = encodeBitmap(image);
    platform::writeFileAtomically(target, [&](QIODevice& file) { platform::writeAll(file, bytes); });
}

} // namespace curve

void savePictureCommand(QWidget* parent, Query& cycles, const Chart& chart)
{
    platform::Dialogs& dialogs = platform::dialogs();
    // A 编号 of 0 means there is no cycle to draw, so the command only shows a message.
    if (cycles.fieldByName(QStringLiteral("编号")).asInteger() == 0) {
        dialogs.message(parent, QStringLiteral("请先输入周期及体温数据并绘制曲线！"));
        return;
    }
    const QString note = cycles.fieldByName(QStringLiteral("说明")).asText();
    const std::optional<QString> chosen = dialogs.saveFile(parent, QStringLiteral("*.jpg|*.jpg"), note);
    // A cancelled dialog and an empty name both end the command without a message.
    if (!chosen || chosen->isEmpty())
        return;

    // The suffix goes on whatever the name already ends in; the content stays a bitmap.
    const QString target = *chosen + QStringLiteral(".jpg");
    const QFileInfo existing(target);
    // Only an existing file triggers the question; a directory of that name goes straight on to
    // the write.
    if (existing.exists() && !existing.isDir()) {
        const QString question = QStringLiteral("文件\"") + target + QStringLiteral("\"已经存在，是否替换？");
        if (!dialogs.confirm(parent, question)) {
            dialogs.message(parent, QStringLiteral("图片文件未替换！"));
            return;
        }
    }
    curve::writePictureFile(chart.renderImage(), target);
    dialogs.message(parent, QStringLiteral("曲线保存为图片文件成功！"));
}

void printChartCommand(const Chart& chart)
{
    platform::Printer& printer = platform::printer();
    const int pageWidth = printer.pageWidth();
    const int pageHeight = printer.pageHeight();
    const int dpiX = printer.dpiX();
    const int dpiY = printer.dpiY();
    const chart::PrintLayout layout = chart::computePrintLayout(chart.width(), chart.height(), pageWidth, pageHeight,
                                                                dpiX, dpiY);

    printer.beginJob(curve::printJobTitle());
    try {
        // paint() maps the chart's own size onto the rectangle, clips to it and leaves the
        // painter as it found it.
        chart.paint(printer.painter(), layout.rect());
        printer.endJob();
    } catch (...) {
        printer.abortJob();
        throw;
    }
}

} // namespace korimo
