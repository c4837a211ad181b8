#include "chart/chart_output.h"

#include "chart/chart.h"
#include "chart/print_layout.h"
#include "core/error.h"
#include "data/query.h"
#include "platform/dialogs.h"
#include "platform/file_copy.h"
#include "platform/printer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace korimo {

namespace chart {

QString cannotCreateFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

QByteArray encodeBitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image))
        throw Error(writer.errorString());
    return bytes;
}

void writeAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw Error(device.errorString());
        done += n;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && !file->flush())
        throw Error(file->errorString());
}

namespace {

// The platform's file helpers give a reason as "<path>: <reason>"; the message names the target
// itself, so only the reason is kept.
QString reasonAfter(const QString& path, const QString& why)
{
    const QString prefix = path + QStringLiteral(": ");
    return why.startsWith(prefix) ? why.mid(prefix.size()) : why;
}

// The replacing file keeps the permissions the user gave the old one; a new file is the owner's
// alone, whatever the creation mask: it shows the user's readings.
mode_t modeFor(const QString& target)
{
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    return 0600;
}

// Removes the new file on every way out until it has taken the target's name.
class Unfinished {
public:
    explicit Unfinished(QString path) : path_(std::move(path)) {}
    ~Unfinished()
    {
        if (!path_.isEmpty())
            platform::removeTemporary(path_);
    }
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;

    void finished() { path_.clear(); }

private:
    QString path_;
};

} // namespace

void replaceFile(const QString& target, const std::function<void(QIODevice& file)>& write)
{
    const QFileInfo targetInfo(target);
    const QString path = targetInfo.absoluteFilePath();
    const QString folder = targetInfo.absolutePath();
    const auto fail = [&](const QString& reason) { throw Error(cannotCreateFileText(path, reason)); };

    QString why;
    // Hidden, so a file manager does not show a half-written picture.
    const QString temporary = platform::createTemporary(folder, targetInfo.fileName(), &why);
    if (temporary.isEmpty())
        fail(reasonAfter(folder, why));
    Unfinished unfinished(temporary);

    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    ::fchmod(file.handle(), modeFor(path));
    try {
        write(file);
    } catch (const Error& e) {
        fail(e.message());
    }
    if (!file.flush())
        fail(file.errorString());
    // The content is on the disk before its name replaces the old file.
    if (::fsync(file.handle()) != 0)
        fail(qt_error_string(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (!platform::replaceFile(temporary, path, &why))
        fail(reasonAfter(path, why));
    unfinished.finished();
}

void writePictureFile(const QImage& image, const QString& target)
{
    const QByteArray bytes = encodeBitmap(image);
    replaceFile(target, [&](QIODevice& file) { writeAll(file, bytes); });
}

} // namespace chart

void savePictureCommand(QWidget* parent, Query& cycles, const Chart& chart)
{
    platform::Dialogs& dialogs = platform::dialogs();
    if (cycles.fieldByName(QStringLiteral("编号")).asInteger() == 0) {
        dialogs.message(parent, QStringLiteral("请先输入周期及体温数据并绘制曲线！"));
        return;
    }
    const QString note = cycles.fieldByName(QStringLiteral("说明")).asText();
    const std::optional<QString> chosen = dialogs.saveFile(parent, QStringLiteral("*.jpg|*.jpg"), note);
    if (!chosen || chosen->isEmpty())
        return;

    // The suffix goes on whatever the name already ends in; the content stays a bitmap.
    const QString target = *chosen + QStringLiteral(".jpg");
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir()) {
        const QString question = QStringLiteral("文件\"") + target + QStringLiteral("\"已经存在，是否替换？");
        if (!dialogs.confirm(parent, question)) {
            dialogs.message(parent, QStringLiteral("图片文件未替换！"));
            return;
        }
    }
    chart::writePictureFile(chart.renderImage(), target);
    dialogs.message(parent, QStringLiteral("曲线保存为图片文件成功！"));
}

void printChartCommand(const Chart& chart)
{
    platform::Printer& printer = platform::printer();
    const int pageWidth = printer.pageWidth();
    const int pageHeight = printer.pageHeight();
    const int dpiX = printer.dpiX();
    const int dpiY = printer.dpiY();
    const chart::PrintLayout layout =
        chart::computePrintLayout(chart.width(), chart.height(), pageWidth, pageHeight, dpiX, dpiY);

    printer.beginJob(chart::printJobTitle());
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
