#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace korimo::backup {

// How far a restore has got, in a window of its own that comes only when the restore runs longer
// than half a second: rows of the chosen file read, of how many. The windows behind repaint
// meanwhile; this one takes their input away while it is up. It has no 取消: once the
// working file is being replaced the restore cannot stop halfway.
class TFrmRestoreProgress final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmRestoreProgress(QWidget* parent = nullptr);

    static constexpr int kShowAfterMs = 500;
    static const QString kWorking;

    // Rows read of the total; shows the window once it has been waited for long enough.
    void progress(qint64 done, qint64 total);
    // While the restore asks the user something: the window goes out of the way (a modal window
    // above the question would take its input away, and a window manager would keep the question
    // behind it), and comes back half a second after the answer if the restore still runs then.
    void stepAside();
    void comeBack();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showWhenDue();

    QElapsedTimer since_;
    QTimer due_;
    bool aside_ = false;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QLabel* Label2;
};

} // namespace korimo::backup
