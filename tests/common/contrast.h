#pragma once

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korimo::testing {

// Contrast as WCAG 2 defines it: the relative luminance of each colour from its linearised sRGB
// channels, and (lighter + 0.05) / (darker + 0.05). Body text needs at least 4.5:1.
inline constexpr double kReadableContrast = 4.5;

inline double relativeLuminance(const QColor& colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text as it was drawn in one place of a picture.
struct TextContrast {
    QColor background; // the colour most pixels of the place have
    QColor ink;        // the pixel that stands out most from it: a glyph's full stroke
    double ratio = 1.0;
};

// Measures the text drawn in `place` of `picture`: a place that holds nothing but a caption on its
// background (a gradient face has the colour of most of its pixels). Text the colour of its
// background measures 1.
inline TextContrast measureText(const QImage& picture, const QRect& place)
{
    const QRect area = place & picture.rect();
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    TextContrast seen;
    if (counts.isEmpty())
        return seen;
    QRgb background = counts.firstKey();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    seen.background = QColor(background);
    seen.ink = seen.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor(it.key()), seen.background);
        if (ratio > seen.ratio) {
            seen.ratio = ratio;
            seen.ink = QColor(it.key());
        }
    }
    return seen;
}

// Where a window shows a caption or a cell's text, in the window's coordinates, found the way the
// style lays each kind of control out: the tight box of the text, so that a frame, an icon or a
// grid line beside it never counts as its ink.
struct TextPlace {
    QString what; // the control's object name and the text
    QRect rect;
};

namespace detail {

inline QRect textBox(const QWidget& w, const QRect& within, int alignment, const QString& text)
{
    return w.style()->itemTextRect(QFontMetrics(w.font()), within, alignment, true, text) & within;
}

inline void addPlace(std::vector<TextPlace>& places, const QWidget& window, const QWidget& w, const QRect& rect,
                     const QString& text)
{
    const QRect clipped = rect & w.rect();
    if (!clipped.isEmpty() && !text.trimmed().isEmpty())
        places.push_back({w.objectName() + QStringLiteral(" “") + text + QStringLiteral("”"),
                          QRect(w.mapTo(&window, clipped.topLeft()), clipped.size())});
}

// A text of nothing but rules ("－", the flag for no) is a line one pixel high: antialiasing leaves
// none of its pixels in the full ink, so it is measured together with the texts of its row.
inline bool onlyRules(const QString& text)
{
    for (const QChar c : text)
        if (c != QChar(0xff0d) && c != QLatin1Char('-') && c != QChar(0x2014) && !c.isSpace())
            return false;
    return true;
}

inline void addItemViewCells(std::vector<TextPlace>& places, const QWidget& window, const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return;
    const QWidget& viewport = *view.viewport();
    for (int row = 0; row < model->rowCount(); ++row) {
        QRect rowText;
        std::vector<std::pair<QRect, QString>> cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view.visualRect(index);
            if ((cell & viewport.rect()).isEmpty() || text.isEmpty())
                continue;
            const QVariant aligned = index.data(Qt::TextAlignmentRole);
            const int horizontal = aligned.isValid() ? (aligned.toInt() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
            // Laid out in the whole cell, as the view paints it. A text the viewport cuts at its edge
            // (a wide table scrolled sideways) shows only the antialiased rim of a glyph there: it
            // is measured where it is shown whole.
            const QRect box = textBox(view, cell.adjusted(2, 1, -2, -1), horizontal | Qt::AlignVCenter, text);
            if (!viewport.rect().contains(box))
                continue;
            cells.emplace_back(box, text);
            if (!onlyRules(text))
                rowText |= box;
        }
        for (const auto& [box, text] : cells)
            addPlace(places, window, viewport, onlyRules(text) && !rowText.isEmpty() ? rowText : box, text);
    }
}

inline void addHeaderSections(std::vector<TextPlace>& places, const QWidget& window, const QHeaderView& header)
{
    if (!header.isVisible() || header.model() == nullptr)
        return;
    for (int section = 0; section < header.count(); ++section) {
        const QString text = header.model()->headerData(section, header.orientation()).toString();
        const QVariant aligned = header.model()->headerData(section, header.orientation(), Qt::TextAlignmentRole);
        const int alignment = aligned.isValid() ? aligned.toInt() : static_cast<int>(header.defaultAlignment());
        const int at = header.sectionViewportPosition(section);
        const QRect rect = header.orientation() == Qt::Horizontal
            ? QRect(at, 0, header.sectionSize(section), header.height())
            : QRect(0, at, header.width(), header.sectionSize(section));
        addPlace(places, window, *header.viewport(), textBox(header, rect.adjusted(3, 2, -3, -2), alignment, text),
                 text);
    }
}

} // namespace detail

// Every caption and cell text a window shows: labels, push and tool buttons, check boxes, group
// box titles, line edits, and the cells and column titles of its tables.
inline std::vector<TextPlace> textPlacesOf(const QWidget& window)
{
    std::vector<TextPlace> places;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QRect inside = label->contentsRect();
            const QRect rect = label->wordWrap()
                ? inside
                : detail::textBox(*label, inside, static_cast<int>(label->alignment()), label->text());
            detail::addPlace(places, window, *label, rect, label->text());
        } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            detail::addPlace(places, window, *push, detail::textBox(*push, contents, Qt::AlignCenter, push->text()),
                             push->text());
        } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect contents = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            detail::addPlace(places, window, *check,
                             detail::textBox(*check, contents, Qt::AlignLeft | Qt::AlignVCenter, check->text()),
                             check->text());
        } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
            // Text under the icon: the caption has the part of the button below the picture.
            QRect below = tool->rect().adjusted(2, 2, -2, -2);
            if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                below.setTop(below.top() + tool->iconSize().height() + 3);
            detail::addPlace(places, window, *tool, detail::textBox(*tool, below, Qt::AlignCenter, tool->text()),
                             tool->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                                             box);
            detail::addPlace(places, window, *box,
                             detail::textBox(*box, title, Qt::AlignLeft | Qt::AlignVCenter, box->title()),
                             box->title());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            const int frame = edit->hasFrame() ? 3 : 1;
            const QRect inside = edit->rect().adjusted(frame, frame, -frame, -frame);
            detail::addPlace(places, window, *edit,
                             detail::textBox(*edit, inside, Qt::AlignLeft | Qt::AlignVCenter, edit->text()),
                             edit->text());
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            detail::addHeaderSections(places, window, *header);
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            detail::addItemViewCells(places, window, *view);
        }
    }
    return places;
}

} // namespace korimo::testing
