#include "platform/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korimo::platform {
namespace {

std::chrono::milliseconds g_show_after{500};

// Often enough that a window dragged over Korimo leaves no trace, seldom enough to cost nothing.
constexpr qint64 kTurnEveryMs = 30;

} // namespace

void stepOrStop(WorkSteps* steps, int done)
{
    if (steps != nullptr && !steps->step(done))
        throw WorkCancelled{};
}

void ProgressWindow::setShowAfter(std::chrono::milliseconds delay)
{
    g_show_after = delay;
}

ProgressWindow::ProgressWindow(QWidget* parent, const QString& title) : window_(new QDialog(parent))
{
    window_->setObjectName(QStringLiteral("FrmProgress"));
    window_->setWindowTitle(title);
    window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window_->setWindowModality(Qt::ApplicationModal);
    // A window of its own inherits nothing from the window it stands over: take over its face and
    // its colours, so that it reads the same on a dark desktop.
    if (parent != nullptr) {
        window_->setFont(parent->font());
        window_->setPalette(parent->palette());
    }
    label_ = new QLabel(window_);
    label_->setObjectName(QStringLiteral("LabelProgress"));
    label_->setMinimumWidth(280);
    bar_ = new QProgressBar(window_);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setAccessibleName(title);
    auto* cancel = new QPushButton(QStringLiteral("取消"), window_);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // 取消, Esc and the window's close button all ask the work to stop; it ends at its next step.
    QObject::connect(cancel, &QPushButton::clicked, window_, &QDialog::reject);
    QObject::connect(window_, &QDialog::rejected, window_, [this] {
        cancelled_ = true;
        label_->setText(QStringLiteral("正在取消……"));
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    since_start_.start();
    since_turn_.start();
    // The dialog that chose the file has just closed: the windows behind repaint where it was.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressWindow::~ProgressWindow()
{
    QApplication::restoreOverrideCursor();
    delete window_;
}

void ProgressWindow::stage(const QString& label, int total)
{
    text_ = label;
    total_ = total;
    if (window_ == nullptr)
        return;
    bar_->setRange(0, std::max(total, 1));
    showText(0);
}

void ProgressWindow::showText(int done)
{
    if (!cancelled_)
        label_->setText(text_.arg(done).arg(total_));
    bar_->setValue(std::min(done, bar_->maximum()));
}

bool ProgressWindow::step(int done)
{
    if (window_ == nullptr)
        return !cancelled_;
    if (!window_->isVisible() && !cancelled_ && since_start_.elapsed() >= g_show_after.count()) {
        showText(done);
        window_->show();
        window_->raise();
        turnEventLoop();
    } else if (since_turn_.elapsed() >= kTurnEveryMs) {
        showText(done);
        turnEventLoop();
    }
    return !cancelled_;
}

void ProgressWindow::turnEventLoop()
{
    // Until the modal window is up, a click would reach the windows behind it: input waits.
    QApplication::processEvents(window_ != nullptr && window_->isVisible() ? QEventLoop::AllEvents
                                                                           : QEventLoop::ExcludeUserInputEvents);
    since_turn_.restart();
}

} // namespace korimo::platform
