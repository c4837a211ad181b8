#include "platform/warm_up.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace korimo::platform {
namespace {

// The format of a window's backing store, so the glyphs land in the caches its paint reads.
constexpr QImage::Format kScreenFormat = QImage::Format_RGB32;

} // namespace

void warmFirstPaint(QWidget& window)
{
    QImage picture(window.size(), kScreenFormat);
    window.render(&picture);
}

void warmGlyphs(const QFont& font, const QString& text)
{
    QImage picture(256, 64, kScreenFormat);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
}

} // namespace korimo::platform
