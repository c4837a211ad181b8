#include "analysis/analysis_window.h"

#include "analysis/csv_export.h"
#include "analysis/csv_import.h"
#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_report.h"
#include "core/cycle_length.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/guard.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace korimo::analysis {
namespace {

const QString kNotFound = QStringLiteral("未检出");

template <class W> W* place(W* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QStringList rowOf(const CycleRecord& c, const ShiftAnalysis& a, double today)
{
    QString days = c.days ? QString::number(*c.days) : QString();
    // Its 天数 is still a plan: the statistics leave it out of the lengths.
    if (c.startDate && c.days && cycleIsRunning(*c.startDate, *c.days, today))
        days += QStringLiteral("(进行中)");
    QStringList row{c.startDate ? dateText(*c.startDate) : QString(), days, c.note};
    if (!a.shift)
        return row << kNotFound << kNotFound << kNotFound << kNotFound;
    const TemperatureShift& s = *a.shift;
    // Without a 起始日期 there is no calendar day to count from.
    return row << QString::number(s.firstHigherDay) << coverlineText(s)
               << (c.startDate ? dateText(s.ovulationDate) : QString()) << QString::number(s.daysAfterShift);
}

} // namespace

QStringList TFrmCycleAnalysis::tableColumns()
{
    return {QStringLiteral("起始日期"),  QStringLiteral("天数"),   QStringLiteral("说明"),
            QStringLiteral("升温日"),    QStringLiteral("覆盖线"), QStringLiteral("排卵日(估计)"),
            QStringLiteral("高温期天数")};
}

TFrmCycleAnalysis::TFrmCycleAnalysis(AnalysisContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("FrmCycleAnalysis"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("周期分析"));
    // A window of its own inherits nothing from the main window: take over its font and face.
    QFont face = platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    setFont(parent != nullptr ? parent->font() : face);
    if (parent != nullptr) {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::Window, parent->palette().brush(QPalette::Window));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    setFixedSize(720, 480);
    createControls();
    guarded(this, [this] { showCycles(); });
}

void TFrmCycleAnalysis::createControls()
{
    statistics_ = place(new QLabel(this), "LabelStatistics", QRect(12, 10, 696, 40));
    cycles_ = place(new QTableWidget(this), "TableCycles", QRect(12, 56, 696, 360));
    cycles_->setAccessibleName(QStringLiteral("周期分析结果"));
    cycles_->setColumnCount(static_cast<int>(tableColumns().size()));
    cycles_->setHorizontalHeaderLabels(tableColumns());
    cycles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cycles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cycles_->verticalHeader()->hide();
    const int widths[] = {90, 76, 170, 60, 70, 100, 80}; // 天数 holds "28(进行中)"
    for (int c = 0; c < cycles_->columnCount(); ++c)
        cycles_->setColumnWidth(c, widths[c]);
    cycles_->horizontalHeader()->setStretchLastSection(true);

    coverline_ = place(new QCheckBox(QStringLiteral("在曲线上显示覆盖线"), this), "CheckBoxCoverline",
                       QRect(12, 432, 200, 24));
    coverline_->setChecked(context_.coverlineShown);
    export_csv_ = place(new QPushButton(QStringLiteral("导出CSV"), this), "ButtonExportCsv", QRect(364, 432, 80, 24));
    export_pdf_ = place(new QPushButton(QStringLiteral("导出PDF"), this), "ButtonExportPdf", QRect(452, 432, 80, 24));
    import_csv_ = place(new QPushButton(QStringLiteral("导入CSV"), this), "ButtonImportCsv", QRect(540, 432, 80, 24));
    close_ = place(new QPushButton(QStringLiteral("关闭"), this), "ButtonClose", QRect(628, 432, 80, 24));

    connect(coverline_, &QCheckBox::clicked, this, [this] { guarded(this, [this] { CheckBoxCoverlineClick(); }); });
    connect(cycles_, &QTableWidget::cellClicked, this,
            [this](int row, int) { guarded(this, [&] { TableCyclesCellClick(row); }); });
    connect(cycles_, &QTableWidget::itemActivated, this,
            [this](QTableWidgetItem* item) { guarded(this, [&] { TableCyclesCellClick(item->row()); }); });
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
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
}

void TFrmCycleAnalysis::showCycles()
{
    const std::vector<CycleRecord> cycles = readCycleRecords(context_.connection);
    std::vector<CycleDays> days;
    days.reserve(cycles.size());
    for (const CycleRecord& c : cycles)
        days.push_back(cycleDaysOf(c));
    const double today = toDateTimeValue(platform::today());
    const FileAnalysis analysis = analyseCycles(days, today);

    statistics_->setText(statisticsLines(analysis.statistics).join(u'\n'));
    cycles_->setRowCount(static_cast<int>(cycles.size()));
    for (std::size_t r = 0; r < cycles.size(); ++r) {
        const QStringList row = rowOf(cycles[r], analysis.cycles[r], today);
        for (qsizetype c = 0; c < row.size(); ++c) {
            auto* item = new QTableWidgetItem(row[c]);
            item->setData(Qt::UserRole, QVariant::fromValue(cycles[r].id));
            if (c != 2) // the note reads from the left like the cycles grid's
                item->setTextAlignment(Qt::AlignCenter);
            cycles_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
}

void TFrmCycleAnalysis::TableCyclesCellClick(int row)
{
    if (const QTableWidgetItem* item = cycles_->item(row, 0); item != nullptr)
        emit cycleChosen(item->data(Qt::UserRole).toLongLong());
}

void TFrmCycleAnalysis::CheckBoxCoverlineClick()
{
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
    exportPdfCommand(this, context_.connection);
}

void TFrmCycleAnalysis::ButtonImportCsvClick()
{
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
    TFrmCycleAnalysis window(std::move(context), parent);
    window.exec();
}

} // namespace korimo::analysis
