#include "backup/restore_progress.h"

#include "platform/fonts.h"
#include "platform/placement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace korimo::backup {

const QString TFrmRestoreProgress::kWorking = QStringLiteral("正在恢复数据，请稍候……");

TFrmRestoreProgress::TFrmRestoreProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRestoreProgress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("数据恢复"));
    setWindowModality(Qt::ApplicationModal);
    QFont face = platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(340, 96);
    Label1 = new QLabel(kWorking, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 12, 308, 18);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 38, 308, 18);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(kWorking);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 64, 308, 18);
    since_.start();
    due_.setSingleShot(true);
    // A coarse timer may fire up to 5% early, and then the window would wait for the next word of
    // progress, which a helper still opening the file does not send.
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, &TFrmRestoreProgress::showWhenDue);
    due_.start(kShowAfterMs);
}

void TFrmRestoreProgress::progress(qint64 done, qint64 total)
{
    if (total > 0) {
        // The bar counts in thousandths: a file may hold more rows than an int can count.
        ProgressBar1->setRange(0, 1000);
        ProgressBar1->setValue(static_cast<int>(done * 1000 / total));
        Label2->setText(QStringLiteral("已读取%1条记录，共%2条").arg(done).arg(total));
        ProgressBar1->setAccessibleDescription(Label2->text());
    }
    showWhenDue();
}

void TFrmRestoreProgress::stepAside()
{
    aside_ = true;
    due_.stop();
    hide();
}

void TFrmRestoreProgress::comeBack()
{
    aside_ = false;
    since_.restart();
    due_.start(kShowAfterMs);
}

void TFrmRestoreProgress::showWhenDue()
{
    if (isVisible() || aside_)
        return;
    if (const qint64 early = kShowAfterMs - since_.elapsed(); early > 0) {
        if (!due_.isActive())
            due_.start(static_cast<int>(early));
        return;
    }
    platform::placeOnScreen(*this);
    show();
}

void TFrmRestoreProgress::closeEvent(QCloseEvent* event)
{
    // The restore runs to its end; the window goes with it.
    event->ignore();
}

} // namespace korimo::backup
