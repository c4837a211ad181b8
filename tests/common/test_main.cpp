#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "test_passphrase_cost.h"

#include <cstdlib>
#include <utility>

// Every test binary shares this main: widgets need a QApplication, and the offscreen platform
// lets GUI tests run without a display (also when a binary is started outside CTest, which sets
// the variable itself). The locale is fixed so that date and number texts do not depend on the
// machine the tests run on.
namespace {

// What the program remembers from one start to the next (settings.ini among the user's data) is
// forgotten before every test, so that no test sees what an earlier one in the same run chose.
class ForgetSettings final : public ::testing::EmptyTestEventListener {
public:
    explicit ForgetSettings(QString file) : file_(std::move(file)) { }
    void OnTestStart(const ::testing::TestInfo&) override { QFile::remove(file_); }

private:
    QString file_;
};

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // What the program keeps among the user's data (the pending-deletions list) stays out of the
    // user's own folder and out of the other test programs' way.
    const QTemporaryDir userData;
    setenv("XDG_DATA_HOME", QFile::encodeName(userData.path()).constData(), 1);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Hundreds of tests key files with passphrases: half a second and 64 MiB each would make the
    // suite crawl, under the address sanitizer above all. Every key of a test process is derived
    // at this cost, so its files open with them; the tests of the derivation itself and of its
    // constants use the real cost.
    korimo::setPassphraseCost(korimo::testing::kTestPassphraseCost);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korimo"));
    korimo::platform::installLookFaces();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new ForgetSettings(userData.path() + QStringLiteral("/korimo/settings.ini")));
    return RUN_ALL_TESTS();
}
