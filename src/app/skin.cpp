#include "app/skin.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <memory>

namespace korimo {
namespace {

const QColor kInk(0x1d, 0x3f, 0x66);        // captions of buttons, group boxes, the check box
const QColor kFace(0xee, 0xf3, 0xf8);       // the main window's face
const QColor kToolTop(0xff, 0xff, 0xff);    // the toolbar's gradient, top
const QColor kToolBottom(0xd9, 0xe6, 0xf2); // and bottom
const QColor kToolHover(0xcf, 0xe0, 0xf3);  // a toolbar button under the mouse

// The skin's colours are drawn by a thin layer over the Fusion style rather than by a style
// sheet: a sheet routes every control of the program through Qt's style-sheet engine, which cost
// a fifth of the start-up's time for what is only a few colours.
class SkinStyle final : public QProxyStyle {
public:
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // A flat toolbar button shows a plain light-blue face while the mouse is on it.
        if (element == PE_PanelButtonTool && (option->state & State_MouseOver) && (option->state & State_AutoRaise)
            && (option->state & State_Enabled)) {
            painter->fillRect(option->rect, kToolHover);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolButtonLabel) {
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                QStyleOptionToolButton inked(*tool);
                inked.palette.setColor(QPalette::ButtonText, kInk);
                QProxyStyle::drawControl(element, &inked, painter, widget);
                return;
            }
        }
        // Push buttons, and the toolbar's check box (other check boxes keep the ordinary text).
        const bool toolbarCheckBox = element == CE_CheckBoxLabel && widget != nullptr
            && widget->objectName() == QLatin1String("CheckBox1");
        if (element == CE_PushButtonLabel || toolbarCheckBox) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton inked(*button);
                inked.palette.setColor(QPalette::ButtonText, kInk);
                inked.palette.setColor(QPalette::WindowText, kInk);
                QProxyStyle::drawControl(element, &inked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_GroupBox) {
            if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
                QStyleOptionGroupBox inked(*box);
                inked.textColor = kInk;
                inked.palette.setColor(QPalette::WindowText, kInk);
                QProxyStyle::drawComplexControl(control, &inked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        // A check box takes a click anywhere on it, as the classic check box does, and a screen
        // reader is told its whole size: Fusion would answer only over the box and its caption,
        // a strip 17 pixels high of the toolbar switch's 35.
        if (element == SE_CheckBoxClickRect)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

void fillBackground(QWidget* widget, const QBrush& brush)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, brush);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QPalette skinPalette()
{
    // The light palette the skin's colours were chosen against: Fusion's own.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    // A role the palette leaves unset would be filled in from the desktop's palette.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r != QPalette::NoRole)
                palette.setBrush(group, r, palette.brush(group, r));
        }
    return palette;
}

void applySkin(QApplication& /*app*/)
{
    QApplication::setStyle(new SkinStyle);
    // After the style, which would otherwise put its own palette in place.
    QApplication::setPalette(skinPalette());
}

void paintMainWindowFaces(QWidget* window, QWidget* panel, QWidget* toolbar)
{
    fillBackground(window, kFace);
    fillBackground(panel, kFace);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, kToolTop);
    gradient.setColorAt(1, kToolBottom);
    fillBackground(toolbar, gradient);
}

} // namespace korimo
