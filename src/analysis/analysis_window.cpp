/*
 * Builds the modal cycle-analysis dialog. On construction it lays out its controls, then reads
 * every cycle from the context's connection, analyses them against today's date, and fills a
 * statistics label and a read-only table. Every table cell carries its cycle's 编号 in its user
 * data, which is how a clicked row, or the rows selected for the PDF export, are turned back into
 * cycle ids. Each handler runs inside guarded(). Changes reach the main window only through the
 * context's callbacks, and each callback is checked before it is called.
 */
#include "analysis/analysis_window.h"

#include "analysis/csv_export.h"
#include "analysis/csv_import.h"
#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_report.h"
#include "analysis/findings_text.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/guard.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <iterator>

namespace korimo::analysis {
namespace {

// Sets a widget's object name and geometry and returns it with its own type, so that creating,
// placing and storing a control fit in one expression.
template <class W> W* place(W* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Builds one table row: the start date, the length text and the note, then the finding cells. When
// the cycle has no start date, the lambda passed to findingCells blanks every day it is asked to
// print, so all date cells come out empty.
QStringList rowOf(const CycleRecord& c, const CycleAnalysis& a)
{
    // Without a 起始日期 there is no calendar day to count from.
    const auto date = [&c](double d) { return c.startDate ? dateText(d) : QString(); };
    return QStringList{c.startDate ? dateText(*c.startDate) : QString(), cycleLengthText(c.days, a), c.note}
    + findingCells(a, date);
}

} // namespace

// createControls sizes the columns from a 13-entry width array indexed by column, so any change to
// this list or to findingColumns() must be matched there.
QStringList TFrmCycleAnalysis::tableColumns()
{
    return QStringList{QStringLiteral("起始日期"), QStringLiteral("天数"), QStringLiteral("说明")} + findingColumns();
}

TFrmCycleAnalysis::TFrmCycleAnalysis(AnalysisContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("FrmCycleAnalysis"));
    // Only a title and a close button; there are no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("周期分析"));
    // A window of its own inherits nothing from the main window: take over its font and face.
    QFont face = platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    // With a parent, the dialog takes the parent's font and window brush. Without one, it falls
    // back to 宋体 at 12 pixels and keeps its default palette.
    setFont(parent != nullptr ? parent->font() : face);
    if (parent != nullptr) {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::Window, parent->palette().brush(QPalette::Window));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    setFixedSize(860, 520);
    // The controls must exist before showCycles writes into cycles_ and statistics_.
    createControls();
    guarded(this, [this] { showCycles(); });
}

void TFrmCycleAnalysis::createControls()
{
    statistics_ = place(new QLabel(this), "LabelStatistics", QRect(12, 10, 836, 40));
    cycles_ = place(new QTableWidget(this), "TableCycles", QRect(12, 56, 836, 400));
    cycles_->setAccessibleName(QStringLiteral("周期分析结果"));
    cycles_->setColumnCount(static_cast<int>(tableColumns().size()));
    cycles_->setHorizontalHeaderLabels(tableColumns());
    cycles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cycles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be chosen for the report (Ctrl or Shift with a click or an arrow key); a
    // click or Enter still draws the row it is on.
    cycles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cycles_->verticalHeader()->hide();
    // 天数 holds "28(进行中)"; the table scrolls sideways to the notes, each cell's whole text in
    // its tooltip.
    const int widths[] = {84, 76, 110, 50, 52, 84, 76, 60, 64, 150, 70, 80, 160};
    static_assert(std::size(widths) == 13);
    // The loop runs to columnCount and indexes widths directly, so the array must have at least
    // that many entries.
    for (int c = 0; c < cycles_->columnCount(); ++c)
        cycles_->setColumnWidth(c, widths[c]);
    // The last column, the notes, takes whatever width is left.
    cycles_->horizontalHeader()->setStretchLastSection(true);

    coverline_ = place(new QCheckBox(QStringLiteral("在曲线上显示分析"), this), "CheckBoxCoverline",
                       QRect(12, 472, 200, 24));
    // The checkbox starts from the state the main window passed in.
    coverline_->setChecked(context_.coverlineShown);
    export_csv_ = place(new QPushButton(QStringLiteral("导出CSV"), this), "ButtonExportCsv", QRect(504, 472, 80, 24));
    export_pdf_ = place(new QPushButton(QStringLiteral("导出PDF"), this), "ButtonExportPdf", QRect(592, 472, 80, 24));
    import_csv_ = place(new QPushButton(QStringLiteral("导入CSV"), this), "ButtonImportCsv", QRect(680, 472, 80, 24));
    close_ = place(new QPushButton(QStringLiteral("关闭"), this), "ButtonClose", QRect(768, 472, 80, 24));

    // clicked is emitted only by user action, not by setChecked, so building the window does not
    // call back into the main window.
    connect(coverline_, &QCheckBox::clicked, this, [this] { guarded(this, [this] { CheckBoxCoverlineClick(); }); });
    // A mouse click and an activation (such as Enter) both reach the same handler with the row.
    connect(cycles_, &QTableWidget::cellClicked, this,
            [this](int row, int) { guarded(this, [&] { TableCyclesCellClick(row); }); });
    connect(cycles_, &QTableWidget::itemActivated, this,
            [this](QTableWidgetItem* item) { guarded(this, [&] { TableCyclesCellClick(item->row()); }); });
    // With no callback given, cycleChosen is still emitted but nothing in the main window hears
    // it.
    if (context_.cycleChosen)
        connect(this, &TFrmCycleAnalysis::cycleChosen, this, context_.cycleChosen);
    on(export_csv_, &TFrmCycleAnalysis::ButtonExportCsvClick);
    on(export_pdf_, &TFrmCycleAnalysis::ButtonExportPdfClick);
    on(import_csv_, &TFrmCycleAnalysis::ButtonImportCsvClick);
    on(close_, &TFrmCycleAnalysis::ButtonCloseClick);
}

void TFrmCycleAnalysis::on(QPushButton* button, void (TFrmCycleAnalysis::*handler)())
{
    // Enter in the table chooses a cycle; it must not also press a button of the window.
    button->setAutoDefault(false);
    // The member-function pointer is captured by value, so one helper wires every button to its
    // own handler.
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
}

void TFrmCycleAnalysis::showCycles()
{
    const std::vector<CycleRecord> cycles = readCycleRecords(context_.connection);
    // analysis.cycles comes back in the same order as cycles; the fill loop below pairs them by
    // index.
    const FileAnalysis analysis = analyseCycleRecords(cycles, toDateTimeValue(platform::today()));

    statistics_->setText(statisticsLines(analysis.statistics).join(u'\n'));
    // On a refresh after an import, this resizes the table and setItem replaces the old items.
    cycles_->setRowCount(static_cast<int>(cycles.size()));
    // Sentences read from the left, like the cycles grid's note; figures stand in the middle.
    const QStringList columns = tableColumns();
    // Alignment is decided by header text, so renaming one of these three columns makes its cells
    // centred.
    const auto sentence = [&columns](qsizetype c) {
        return columns[c] == QStringLiteral("说明") || columns[c] == QStringLiteral("易孕期(估计)")
            || columns[c] == QStringLiteral("提示");
    };
    for (std::size_t r = 0; r < cycles.size(); ++r) {
        const QStringList row = rowOf(cycles[r], analysis.cycles[r]);
        for (qsizetype c = 0; c < row.size(); ++c) {
            auto* item = new QTableWidgetItem(row[c]);
            item->setToolTip(row[c]);
            // Only column 0's copy of the id is read back, both on click and when collecting the
            // selection.
            item->setData(Qt::UserRole, QVariant::fromValue(cycles[r].id));
            if (!sentence(c))
                item->setTextAlignment(Qt::AlignCenter);
            cycles_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
}

void TFrmCycleAnalysis::TableCyclesCellClick(int row)
{
    // If column 0 has no item for the row, nothing is emitted.
    if (const QTableWidgetItem* item = cycles_->item(row, 0); item != nullptr)
        emit cycleChosen(item->data(Qt::UserRole).toLongLong());
}

void TFrmCycleAnalysis::CheckBoxCoverlineClick()
{
    // The context is updated before the callback, so it always matches the checkbox.
    context_.coverlineShown = coverline_->isChecked();
    if (context_.showCoverline)
        context_.showCoverline(context_.coverlineShown);
}

void TFrmCycleAnalysis::ButtonExportCsvClick()
{
    exportCsvCommand(this, context_.connection);
}

void TFrmCycleAnalysis::ButtonExportPdfClick()
{
    // The id list is empty when no row is selected.
    exportPdfCommand(this, context_.connection, selectedCycles());
}

std::vector<std::int64_t> TFrmCycleAnalysis::selectedCycles() const
{
    std::vector<std::int64_t> ids;
    // Rows are scanned top to bottom, so the ids follow table order, not the order they were
    // selected in.
    for (int row = 0; row < cycles_->rowCount(); ++row)
        if (const QTableWidgetItem* item = cycles_->item(row, 0); item != nullptr && item->isSelected())
            ids.push_back(item->data(Qt::UserRole).toLongLong());
    return ids;
}

void TFrmCycleAnalysis::ButtonImportCsvClick()
{
    // When importCsvCommand calls this lambda, the table is re-read from the connection first and
    // only then is the main window told.
    importCsvCommand(this, context_.connection, context_.demonstration, [this] {
        showCycles();
        if (context_.cyclesImported)
            context_.cyclesImported();
    });
}

void TFrmCycleAnalysis::ButtonCloseClick()
{
    close();
}

void ToolButton16Command(QWidget* parent, AnalysisContext context)
{
    // The dialog lives on the stack: exec() blocks until it closes, and the window is destroyed
    // when this function returns.
    TFrmCycleAnalysis window(std::move(context), parent);
    window.exec();
}

} // namespace korimo::analysis
