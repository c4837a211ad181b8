#pragma once

#include <QStyledItemDelegate>

namespace korimo {

class DbGrid;

// Paints the cells the way the grid prepares them, and routes the editor's keys to the grid.
class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbGridDelegate(DbGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The grid fills the editor once when it opens and writes it back itself, so that a refused
    // text can keep its editor open.
    void setEditorData(QWidget*, const QModelIndex&) const override { }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DbGrid* grid_;
};

} // namespace korimo
