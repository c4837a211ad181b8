// The analysis on the main window: what the program finds in the drawn cycle, laid over its curve
// and said in one line above the chart, behind the switch "在曲线上显示分析"; and the mark of a
// disturbed reading, which the analysis leaves out.
#include "app/main_window.h"

#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_state.h"
#include "chart/chart.h"
#include "data/query.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "records/record_editing.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QLabel>

namespace korimo {
namespace {

const QString kAnalysisShown = QStringLiteral("chart/analysisShown");

} // namespace

bool TFrm_Main::analysisRemembered()
{
    return platform::settingFlag(kAnalysisShown, false);
}

void TFrm_Main::N8Click()
{
    showAnalysis(N8->isChecked());
}

void TFrm_Main::showAnalysis(bool shown)
{
    analysis_shown_ = shown;
    N8->setChecked(shown);
    platform::storeSettingFlag(kAnalysisShown, shown);
    refreshAnalysis();
}

void TFrm_Main::refreshAnalysis()
{
    QString state;
    ChartOverlay overlay;
    if (analysis_shown_ && drawn_ && drawn_cycle_ != 0 && Conn.isConnected()) {
        // The whole file: the prediction for the running cycle and the notes need the others.
        const std::vector<CycleRecord> cycles = analysis::readCycleRecords(Conn);
        const analysis::FileAnalysis file = analysis::analyseCycleRecords(cycles, toDateTimeValue(platform::today()));
        if (const analysis::CycleAnalysis* drawn = analysis::findCycle(file, drawn_cycle_)) {
            const analysis::ChartFindings findings = analysis::chartFindings(*drawn);
            overlay = analysis::findingsOverlay(findings);
            state = findings.stateLine;
        }
    }
    DBChart1->setOverlay(overlay);
    LabelState->setText(state);
    LabelState->setAccessibleDescription(state);
    LabelState->setVisible(analysis_shown_);
    describeChart();
}

void TFrm_Main::PopupMenu2Checks()
{
    const bool onADay = Q2->isOpen() && !Q2->isEmpty();
    N9->setEnabled(onADay);
    N9->setChecked(onADay && records::isMarkedDisturbed(*Q2));
}

void TFrm_Main::N9Click()
{
    if (demonstrationRefuses() || !Q2->isOpen() || Q2->isEmpty())
        return;
    records::toggleDisturbedMark(*Q2);
    refreshAnalysis();
}

} // namespace korimo
