#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace korimo {

class Connection;

namespace analysis {

// What the analysis window works on and tells back: the main window's connection (working or
// demonstration data), whether the analysis is shown on the chart (the switch "在曲线上显示分析";
// the names still say coverline, the first thing it showed), and what the main window is to do
// when that changes, when cycles were imported and when a cycle was chosen in the table.
struct AnalysisContext {
    Connection& connection;
    bool demonstration = false;
    bool coverlineShown = false;
    std::function<void(bool shown)> showCoverline;
    std::function<void()> cyclesImported;
    std::function<void(qint64 id)> cycleChosen = {};
};

// "周期分析": the statistics of the file, a read-only table of every cycle with what the program
// finds in it (findings_text.h: the shift, the figures a doctor reads, the fertile window, the
// marked readings, the notes), the switch of the analysis on the chart, and the export and import
// of the data. Each use creates a fresh window, shown modally.
class TFrmCycleAnalysis final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmCycleAnalysis(AnalysisContext context, QWidget* parent = nullptr);

    // The columns of the table, in order.
    static QStringList tableColumns();

    // Handlers.
    void TableCyclesCellClick(int row);
    void CheckBoxCoverlineClick();
    void ButtonExportCsvClick();
    void ButtonExportPdfClick();
    void ButtonImportCsvClick();
    void ButtonCloseClick();

signals:
    // A row of the table was clicked (or chosen with Enter); context.cycleChosen hears it, so
    // that the main window draws that cycle.
    void cycleChosen(qint64 id);

private:
    void createControls();
    // Reads every cycle of the file again and shows it with its analysis.
    void showCycles();
    void on(QPushButton* button, void (TFrmCycleAnalysis::*handler)());
    // The 编号 of the rows selected in the table, top to bottom.
    std::vector<std::int64_t> selectedCycles() const;

    AnalysisContext context_;
    QLabel* statistics_;
    QTableWidget* cycles_;
    QCheckBox* coverline_;
    QPushButton* export_csv_;
    QPushButton* export_pdf_;
    QPushButton* import_csv_;
    QPushButton* close_;
};

// The toolbar's "周期分析" (ToolButton16Click forwards here): a fresh window, shown modally and
// released when it closes.
void ToolButton16Command(QWidget* parent, AnalysisContext context);

} // namespace analysis
} // namespace korimo
