/*
 * Paints a row of sunken panels across its width, each holding a run of dots except the one
 * numbered kEmptyPanel; clicks pass through it to whatever lies beneath.
 */
#include "app/status_strip.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

namespace korimo {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < kPanels; ++i) {
        // Each panel starts kPanelWidth after the last but is 2 pixels narrower, leaving a gap
        // between panels.
        const QRect panel(i * kPanelWidth, 0, kPanelWidth - 2, height());
        // Panels starting beyond the right edge are not drawn.
        if (panel.left() >= width())
            break;
        qDrawShadePanel(&p, panel, palette(), true, 1);
        if (i != kEmptyPanel)
            p.drawText(panel.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(":::::::::"));
    }
}

} // namespace korimo
