#include "app/icons.h"

#include <QCoreApplication>
#include <QFile>

// The pictures live in a static library's resources, which the linker would drop unless they are
// referenced.
static void initIconResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace korimo {
namespace {

const QString kFolder = QStringLiteral(":/korimo/icons/");

} // namespace

QIcon toolbarIcon(const QString& name)
{
    initIconResource();
    const QString base = kFolder + QStringLiteral("toolbar/") + name;
    if (!QFile::exists(base + QStringLiteral("-16.png")))
        return {};
    // Sizes in the names rather than "@2x": each file is added once, with its own size.
    QIcon icon;
    for (const int size : {16, 32})
        icon.addFile(base + QStringLiteral("-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon applicationIcon()
{
    // Decoding its seven pictures takes milliseconds, and the start asks for it twice (for the
    // application and for the main window): decoded once, let go with the application.
    static QIcon icon;
    if (icon.isNull()) {
        initIconResource();
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            icon.addFile(kFolder + QStringLiteral("korimo-%1.png").arg(size), QSize(size, size));
        qAddPostRoutine([] { icon = QIcon(); });
    }
    return icon;
}

} // namespace korimo
