#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>

class QLabel;
class QProgressBar;
class QWidget;

namespace korimo::platform {

// What long work tells as it goes, so that whoever waits can see how far it is and stop it.
class WorkSteps {
public:
    virtual ~WorkSteps() = default;
    // A stage of `total` steps begins. `label` says what is done: "%1" stands for the steps done
    // and "%2" for the total.
    virtual void stage(const QString& label, int total) = 0;
    // `done` steps of the stage are done. False once stopping was asked for.
    virtual bool step(int done) = 0;
};

// Thrown when the user stopped the work. It is no error: the command that started the work
// catches it, and what the work had begun (a transaction, a file in memory) is dropped as the
// exception unwinds, so nothing is left behind.
struct WorkCancelled { };

// Tells `steps` (when there are any) that `done` steps are done; throws WorkCancelled when it
// answers that the work is to stop.
void stepOrStop(WorkSteps* steps, int done);

// The window of long work. From the start the mouse pointer says that Korimo is busy and the
// windows behind keep repainting (what the user types or clicks waits); once the work has taken
// half a second a modal window shows the steps done of the total and "取消", which stops the work
// at its next step, as closing the window does.
class ProgressWindow final : public WorkSteps {
public:
    ProgressWindow(QWidget* parent, const QString& title);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void stage(const QString& label, int total) override;
    bool step(int done) override;
    bool cancelled() const { return cancelled_; }

    // How long work runs before the window shows; tests show it at once.
    static void setShowAfter(std::chrono::milliseconds delay);

private:
    void showText(int done);
    void turnEventLoop();

    QPointer<QDialog> window_; // deleted with this object, or with its parent if that goes first
    QLabel* label_;
    QProgressBar* bar_;
    QString text_;
    int total_ = 0;
    bool cancelled_ = false;
    QElapsedTimer since_start_;
    QElapsedTimer since_turn_;
};

} // namespace korimo::platform
