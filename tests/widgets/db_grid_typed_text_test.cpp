// What a Chinese input method gives the grid: full-width digits and signs, "。" and "，" for the
// point, dates written the way Chinese users write them. Typed key by key, committed by the input
// method (into the grid or into an open editor) or pasted, the same text is read the same way.
#include "db_grid_fixture.h"

#include <QClipboard>
#include <QInputMethodEvent>

#include <ostream>

namespace {

constexpr int kDayNumber = 0; // 序号, an integer column
constexpr int kDate = 1;      // 日期
constexpr int kTemperature = 2;

// The ways a text reaches the cell.
enum class Way { Keys, CommitIntoTheGrid, CommitIntoTheEditor, Paste };

const Way kWays[] = {Way::Keys, Way::CommitIntoTheGrid, Way::CommitIntoTheEditor, Way::Paste};

std::string nameOf(Way way)
{
    switch (way) {
    case Way::Keys: return "keys";
    case Way::CommitIntoTheGrid: return "an input method's commit into the grid";
    case Way::CommitIntoTheEditor: return "an input method's commit into the open editor";
    case Way::Paste: return "Ctrl+V into the open editor";
    }
    return {};
}

class DbGridTypedText : public DbGridTest {
protected:
    void openDays()
    {
        addCycles(1);
        addDays(1, 2);
        open(QStringLiteral("select * from Heat order by 序号"), kAllTypesColumns);
    }

    // One key that types `text`, as an input method sends a character it does not compose.
    void keyWithText(const QString& text, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(focusTarget(), &press);
    }

    void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focusTarget(), &event);
    }

    // Enters the text into the current cell the given way, the cell's old text replaced; the
    // editor stays open.
    void enter(const QString& text, Way way)
    {
        switch (way) {
        case Way::Keys:
            for (const QChar c : text)
                keyWithText(QString(c));
            return;
        case Way::CommitIntoTheGrid: commit(text); return;
        case Way::CommitIntoTheEditor:
            key(Qt::Key_F2); // the editor opens with its text selected
            ASSERT_TRUE(grid->isEditing());
            commit(text);
            return;
        case Way::Paste:
            QGuiApplication::clipboard()->setText(text);
            key(Qt::Key_F2);
            ASSERT_TRUE(grid->isEditing());
            key(Qt::Key_V, Qt::ControlModifier);
            return;
        }
    }

    // Leaves the cell with everything thrown away, for the next case.
    void discard()
    {
        grid->discardPendingEdit();
        ASSERT_FALSE(grid->isEditing());
        ASSERT_EQ(query->state(), State::Browse);
        dialogs.clear();
    }
};

struct Reading {
    const char* name;
    const char* typed;
    const char* stored; // as the grid shows it once stored
};

void PrintTo(const Reading& r, std::ostream* os)
{
    *os << r.name;
}

const Reading kReadings[] = {
    {"HalfWidth", "36.45", "36.45"},          {"FullWidth", "３６．４５", "36.45"},
    {"IdeographicFullStop", "36。5", "36.5"}, {"FullWidthPoint", "36．5", "36.5"},
    {"MixedWidths", "３6.4５", "36.45"},      {"CommaMakingACelsiusReading", "36,5", "36.5"},
    {"FullWidthComma", "３６，５", "36.5"},   {"CommaMakingAFahrenheitReading", "97,7", "97.7"},
    {"FullWidthSign", "＋36.5", "36.5"},
};

class DbGridReading : public DbGridTypedText, public ::testing::WithParamInterface<Reading> { };

TEST_P(DbGridReading, IsStoredAsTheHalfWidthNumberHoweverItCameIn)
{
    openDays();
    for (const Way way : kWays) {
        SCOPED_TRACE(nameOf(way));
        grid->setCurrentColumn(kTemperature);
        enter(QString::fromUtf8(GetParam().typed), way);
        ASSERT_TRUE(grid->isEditing()) << "the text went somewhere";
        EXPECT_EQ(grid->editor()->text(), QString::fromUtf8(GetParam().typed)) << "shown as typed";
        key(Qt::Key_Return);
        EXPECT_FALSE(grid->isEditing());
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
        ASSERT_TRUE(grid->storePendingEdit());
        EXPECT_EQ(stored(QStringLiteral("select 体温 from Heat where 序号=1")), QString::fromUtf8(GetParam().stored));
        // Back to another value, so that the next way has something to change.
        query->fieldByName(QStringLiteral("体温")).setAsFloat(36.6);
        query->post();
        discard();
    }
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, DbGridReading, ::testing::ValuesIn(kReadings),
                         [](const ::testing::TestParamInfo<Reading>& p) { return std::string(p.param.name); });

// Text that is still no number once read as half-width is refused by the column, with its own
// message quoting what was typed, however it came in.
TEST_F(DbGridTypedText, TextThatIsStillNoNumberIsRefusedQuotingWhatWasTyped)
{
    openDays();
    // A comma is the point only where that makes a body temperature: 3,650 groups thousands.
    for (const char* typed : {"3,650", "1,5", "３６．４．５", "36,5,1", "36.5,1"})
        for (const Way way : kWays) {
            const QString text = QString::fromUtf8(typed);
            SCOPED_TRACE(std::string(typed) + " by " + nameOf(way));
            grid->setCurrentColumn(kTemperature);
            enter(text, way);
            key(Qt::Key_Return);
            EXPECT_EQ(
                dialogs.texts(Kind::Message),
                QStringList{QStringLiteral("'%1' is not a valid floating point value for field '体温'").arg(text)});
            ASSERT_TRUE(grid->isEditing());
            EXPECT_EQ(grid->editor()->text(), text);
            EXPECT_EQ(shown(0, kTemperature), QStringLiteral("36.5")) << "the column keeps its value";
            discard();
        }
}

// What the 体温 column says of a character it cannot take.
QString temperatureRefuses(const QString& character)
{
    return QStringLiteral("“体温”只能输入数字和小数点，例如36.5；不能输入“%1”。").arg(character);
}

// A key the column cannot take is named to her in Chinese, with what the column takes; a key held
// down, or pressed again before anything was taken, does not bring a box per key.
TEST_F(DbGridTypedText, ARefusedCharacterIsNamedOncePerBurst)
{
    openDays();
    QSignalSpy refused(grid, &DbGrid::keyRefused);
    grid->setCurrentColumn(kTemperature);

    keyWithText(QStringLiteral("x"));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{temperatureRefuses(QStringLiteral("x"))});
    // Held down: the key repeats, and each repeat is refused without another box.
    for (int i = 0; i < 3; ++i)
        keyWithText(QStringLiteral("x"), true);
    keyWithText(QStringLiteral("y"));
    EXPECT_EQ(refused.count(), 5);
    EXPECT_EQ(dialogs.texts(Kind::Message).size(), 1);

    // A character taken ends the burst: the next refusal is told again.
    keyWithText(QStringLiteral("3"));
    ASSERT_TRUE(grid->isEditing());
    keyWithText(QStringLiteral("℃"));
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("3"));
    EXPECT_EQ(dialogs.texts(Kind::Message),
              (QStringList{temperatureRefuses(QStringLiteral("x")), temperatureRefuses(QStringLiteral("℃"))}));
    discard();

    // So does a move to another cell.
    keyWithText(QStringLiteral("x"));
    key(Qt::Key_Down);
    keyWithText(QStringLiteral("x"));
    EXPECT_EQ(dialogs.texts(Kind::Message),
              (QStringList{temperatureRefuses(QStringLiteral("x")), temperatureRefuses(QStringLiteral("x"))}));
    EXPECT_TRUE(errors.isEmpty());
}

// An input method commits a whole word at once: one character the column cannot take refuses the
// commit, which never half arrives.
TEST_F(DbGridTypedText, ACommitHoldingARefusedCharacterIsRefusedWhole)
{
    openDays();
    struct Case {
        Way way;
        const char* committed;
        char16_t named;
    };
    const Case cases[] = {
        {Way::CommitIntoTheGrid, "三十六点五", u'三'},
        {Way::CommitIntoTheEditor, "36.5度", u'度'},
        {Way::CommitIntoTheEditor, "36 5", u' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.committed);
        grid->setCurrentColumn(kTemperature);
        enter(QString::fromUtf8(c.committed), c.way);
        const QString named = c.named == u' ' ? QStringLiteral("空格") : QString(QChar(c.named));
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{temperatureRefuses(named)});
        if (c.way == Way::CommitIntoTheGrid) {
            EXPECT_FALSE(grid->isEditing());
        } else {
            ASSERT_TRUE(grid->isEditing());
            EXPECT_EQ(grid->editor()->text(), QStringLiteral("36.5")) << "the cell's text as it was";
        }
        EXPECT_EQ(query->state(), State::Browse);
        discard();
    }
}

// The editor is open, yet the input method commits to the grid (the focus came back to it): the
// word is the editor's all the same, never lost.
TEST_F(DbGridTypedText, AWordCommittedToTheGridWhileItsEditorIsOpenGoesIntoTheEditor)
{
    openDays();
    grid->setCurrentColumn(kTemperature);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    key(Qt::Key_Backspace); // the cell's text was selected
    grid->setFocus();
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("３６．７"));
    QApplication::sendEvent(grid, &event);
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("３６．７"));
    ASSERT_TRUE(grid->storePendingEdit());
    EXPECT_EQ(stored(QStringLiteral("select 体温 from Heat where 序号=1")), QStringLiteral("36.7"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(DbGridTypedText, AWholeNumberColumnTakesFullWidthDigitsAndNamesWhatItRefuses)
{
    openDays();
    grid->setCurrentColumn(kDayNumber);
    for (const Way way : kWays) {
        SCOPED_TRACE(nameOf(way));
        enter(QStringLiteral("２"), way);
        key(Qt::Key_Return);
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(shown(0, kDayNumber), QStringLiteral("2"));
        discard();
    }
    keyWithText(QStringLiteral("．"));
    EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{QStringLiteral("“序号”只能输入整数，例如28；不能输入“．”。")});
}

struct TypedDate {
    const char* typed;
    QDate date; // invalid: refused
};

TEST_F(DbGridTypedText, DatesAreTakenInTheFormsChineseUsersWrite)
{
    openDays();
    const TypedDate dates[] = {
        {"2026年12月9日", QDate(2026, 12, 9)},
        {"2026年12月9号", QDate(2026, 12, 9)},
        {"2026.12.9", QDate(2026, 12, 9)},
        {"2026/12/9", QDate(2026, 12, 9)},
        {"2026-12-09", QDate(2026, 12, 9)},
        {"２０２６年１２月９日", QDate(2026, 12, 9)},
        {"２０２６－１２－０９", QDate(2026, 12, 9)},
        {"2026。12。9", QDate(2026, 12, 9)},
        {"2026 年 1 月 5 日", QDate(2026, 1, 5)},
        {"2026年2月30日", QDate()},
        {"2026年12月", QDate()},
        {"9.12.2026", QDate()},
    };
    for (const TypedDate& d : dates)
        for (const Way way : {Way::Keys, Way::CommitIntoTheGrid, Way::Paste}) {
            const QString text = QString::fromUtf8(d.typed);
            SCOPED_TRACE(std::string(d.typed) + " by " + nameOf(way));
            grid->setCurrentColumn(kDate);
            enter(text, way);
            key(Qt::Key_Return);
            if (d.date.isValid()) {
                EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
                EXPECT_EQ(shown(0, kDate), QLocale().toString(d.date, QStringLiteral("yyyy/M/d")));
            } else {
                EXPECT_EQ(dialogs.texts(Kind::Message),
                          QStringList{QStringLiteral("'%1' is not a valid date and time").arg(text)});
                EXPECT_EQ(shown(0, kDate), QStringLiteral("2010/1/1"));
            }
            discard();
        }
}

} // namespace
