#include "platform/fonts.h"

#include <QApplication>

namespace korimo::platform {
namespace {

// AR PL UMing (fonts-arphic-uming) is a Song/Ming face like 宋体, with Latin letters and digits
// of the same light serifed stroke; WenQuanYi Zen Hei (fonts-wqy-zenhei) has the rarer Han
// characters it lacks. DejaVu Sans (fonts-dejavu-core) stands for Arial: the day markers "▲" and
// "★" are both in it, where Arial itself needs the system's Song face for "★".
const QString kSong = QStringLiteral("AR PL UMing CN");
const QString kHei = QStringLiteral("WenQuanYi Zen Hei");
const QString kSans = QStringLiteral("DejaVu Sans");

QStringList songFaces()
{
    return {kSong, kHei, kSans};
}

} // namespace

QStringList lookFaces(const QString& family)
{
    // "Roman" has no Han characters, and everything the backup window writes in it is Chinese:
    // the classic desktop draws all of it in its Song face, and so does Korimo.
    if (family.isEmpty() || family == QStringLiteral("宋体") || family == QLatin1String("SimSun")
        || family == QLatin1String("Roman"))
        return songFaces();
    if (family == QLatin1String("Arial"))
        return {kSans, kSong, kHei};
    return {family};
}

QFont lookFont(const QString& family)
{
    QFont font;
    font.setFamilies(lookFaces(family));
    return font;
}

void installLookFaces()
{
    for (const QString& family :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Arial"), QStringLiteral("Roman")})
        QFont::insertSubstitutions(family, lookFaces(family));
    QFont dialogs = lookFont(QString());
    dialogs.setPixelSize(12);
    QApplication::setFont(dialogs);
}

} // namespace korimo::platform
