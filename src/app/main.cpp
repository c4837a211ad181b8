#include "app/icons.h"
#include "app/main_window.h"
#include "app/skin.h"
#include "platform/end_request.h"
#include "platform/fonts.h"
#include "platform/process.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korimo"));
    // Every window of the program, the backup and update windows too, shows Korimo's icon.
    QApplication::setWindowIcon(korimo::applicationIcon());
    korimo::platform::installFontSubstitutions();
    korimo::applySkin(app);
    korimo::platform::runPendingDeletions();

    korimo::TFrm_Main Frm_Main(QDir(QApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'));
    // Asked to end from outside (shutdown, kill, Ctrl+C in its terminal), the program closes its
    // window as the user would, so that what is being typed is stored first.
    korimo::platform::onEndRequest(&Frm_Main, [&Frm_Main] { Frm_Main.close(); });
    Frm_Main.show();
    return QApplication::exec();
}
