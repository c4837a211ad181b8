/*
 * Shows the program's message boxes and its own small dialogs through the Dialogs interface, with
 * a replacement that tests can install. Message boxes go through runBox, which gives their
 * standard buttons fixed English captions. The date, choice and passphrase dialogs share one
 * window style and use answerButtons, which gives them Chinese captions and wires accept and
 * reject. DayFirstDateEdit makes the arrow keys step whole days, and qtFilter turns a classic
 * "name|patterns" filter into the form QFileDialog reads.
 */
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korimo::platform {
namespace {

// The boxes are the platform's own, and say what it says: their buttons read OK, Cancel, Yes and
// No, whatever language Qt speaks in the rest of the program.
int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // Only buttons present in the box are renamed, since button() gives null for the others. exec
    // returns the StandardButton that closed the box.
    QMessageBox box(icon, title, text, buttons, parent);
    for (const auto& [button, caption] : {std::pair{QMessageBox::Ok, "OK"}, std::pair{QMessageBox::Cancel, "Cancel"},
                                          std::pair{QMessageBox::Yes, "Yes"}, std::pair{QMessageBox::No, "No"}})
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QLatin1String(caption));
    box.setDefaultButton(defaultButton);
    return box.exec();
}

// The questions are Korimo's own and answer in Chinese, with Qt's translation or without it.
QDialogButtonBox* answerButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // accepted and rejected end dialog.exec with Accepted or Rejected, which each caller tests.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QString appTitle()
{
    const QString name = QApplication::applicationDisplayName();
    // Without a display name, the title falls back to a fixed name.
    return name.isEmpty() ? QStringLiteral("Korimo") : name;
}

// The day is what she corrects in a proposed date (her period began yesterday or two days ago):
// the field comes into focus with the day chosen, so the arrows move the day, not the year, and a
// step from the 1st goes on to the month before rather than stopping there.
class DayFirstDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

    void stepBy(int steps) override
    {
        // Only the day section steps whole days; the year and month sections keep QDateEdit's own
        // stepping.
        if (currentSection() != QDateTimeEdit::DaySection) {
            QDateEdit::stepBy(steps);
            return;
        }
        // Stepping the date itself carries across months and years: from 2024-03-01, one step down
        // gives 2024-02-29. The result is clamped to the allowed range, and the day is selected
        // again so the next press also steps the day.
        setDate(std::clamp(date().addDays(steps), minimumDate(), maximumDate()));
        setSelectedSection(QDateTimeEdit::DaySection);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        // Matches the clamping in stepBy: an arrow turns off only at the minimum or maximum date,
        // not at the first or last day of a month.
        if (currentSection() != QDateTimeEdit::DaySection)
            return QDateEdit::stepEnabled();
        StepEnabled enabled = StepNone;
        if (date() > minimumDate())
            enabled |= StepDownEnabled;
        if (date() < maximumDate())
            enabled |= StepUpEnabled;
        return enabled;
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QDateEdit::focusInEvent(event);
        // A mouse click keeps the section that was clicked, and a return from the calendar popup
        // keeps the current one; other ways in, such as Tab or the focus set when the dialog
        // opens, select the day.
        if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) {
            setCurrentSection(QDateTimeEdit::DaySection);
            setSelectedSection(QDateTimeEdit::DaySection);
        }
    }
};

QDateEdit* dateField(QDateEdit* field, const QString& name)
{
    field->setObjectName(name);
    // The same order as the dates the user types into the cycles grid: 2010-01-01.
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    return field;
}

// "从 [day] 至 [day]" under the way that takes a period, open to change while that way is chosen.
QHBoxLayout* periodFields(QDialog* dialog, QRadioButton* way, QDateEdit* first, QDateEdit* last)
{
    auto* row = new QHBoxLayout;
    // Indents the row under the radio button it belongs to.
    row->addSpacing(24);
    auto* fromLabel = new QLabel(QStringLiteral("从"), dialog);
    auto* toLabel = new QLabel(QStringLiteral("至"), dialog);
    // The labels are buddies of the date fields, so they hand focus on to them.
    fromLabel->setBuddy(dateField(first, QStringLiteral("DateFrom")));
    toLabel->setBuddy(dateField(last, QStringLiteral("DateTo")));
    row->addWidget(fromLabel);
    row->addWidget(first);
    row->addWidget(toLabel);
    row->addWidget(last);
    row->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{fromLabel, first, toLabel, last}) {
        // All four start disabled and then follow the radio button's toggled signal, so they turn
        // on only while that way is checked.
        w->setEnabled(false);
        QObject::connect(way, &QRadioButton::toggled, w, &QWidget::setEnabled);
    }
    return row;
}

class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override
    {
        runBox(parent, QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    bool confirm(QWidget* parent, const QString& text) override
    {
        // Yes is the default; any other answer, including closing the box, gives false.
        return runBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    bool warningQuestion(QWidget* parent, const QString& text) override
    {
        return runBox(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    bool question(QWidget* parent, const QString& caption, const QString& text) override
    {
        return runBox(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    bool confirmOkCancel(QWidget* parent, const QString& text) override
    {
        return runBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
            == QMessageBox::Ok;
    }
    void error(QWidget* parent, const QString& text) override
    {
        runBox(parent, QMessageBox::Critical, appTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    void information(QWidget* parent, const QString& text) override
    {
        runBox(parent, QMessageBox::Information, appTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    std::optional<QDate> askDate(QWidget* parent, const QString& text, const QDate& proposed) override
    {
        // The flags leave only a title and a close button, with no other window buttons.
        QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog.setWindowTitle(appTitle());
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(text, &dialog);
        auto* date = new DayFirstDateEdit(proposed, &dialog);
        date->setObjectName(QStringLiteral("DateEdit"));
        // The same order as the dates the user types into the cycles grid: 2010-01-01.
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // The calendar names its months and weekdays in Chinese, whatever the user's locale.
        date->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        label->setBuddy(date);
        QDialogButtonBox* buttons = answerButtons(&dialog);
        layout->addWidget(label);
        layout->addWidget(date);
        layout->addWidget(buttons);
        // The focus set here arrives with a reason other than a mouse click, so DayFirstDateEdit
        // opens with its day selected.
        date->setFocus();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // The date as shown when OK was pressed; Cancel or closing the window gives nullopt.
        return date->date();
    }
    std::optional<Chosen> askChoice(QWidget* parent, const QString& text, const std::vector<Choice>& choices,
                                    int proposed, const QDate& from, const QDate& to) override
    {
        QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog.setWindowTitle(appTitle());
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(text, &dialog));
        auto* group = new QButtonGroup(&dialog);
        QDateEdit* first = nullptr;
        QDateEdit* last = nullptr;
        // Each button's id in the group is its index in choices, so checkedId is that index.
        // Disabled choices are still added, which keeps the ids in step.
        for (std::size_t i = 0; i < choices.size(); ++i) {
            auto* button = new QRadioButton(choices[i].text, &dialog);
            button->setObjectName(QStringLiteral("Choice%1").arg(i));
            button->setEnabled(choices[i].enabled);
            group->addButton(button, static_cast<int>(i));
            layout->addWidget(button);
            // Only the first choice marked period gets date fields; later period choices get none.
            if (choices[i].period && first == nullptr) {
                // Made here, so that the keyboard reaches them right after their way.
                first = new QDateEdit(from, &dialog);
                last = new QDateEdit(to, &dialog);
                layout->addLayout(periodFields(&dialog, button, first, last));
            }
        }
        // A proposed index with no button leaves nothing checked. Checking happens after
        // periodFields connected the toggled signal, so a proposed period choice opens with its
        // date fields enabled.
        if (QAbstractButton* chosen = group->button(proposed))
            chosen->setChecked(true);
        layout->addWidget(answerButtons(&dialog));
        if (QAbstractButton* chosen = group->checkedButton())
            chosen->setFocus();
        // OK with nothing checked counts as no answer.
        if (dialog.exec() != QDialog::Accepted || group->checkedId() < 0)
            return std::nullopt;
        // The fields' dates are returned whichever way was chosen; without a period choice, from
        // and to come back unchanged.
        return Chosen{group->checkedId(), first != nullptr ? first->date() : from, last != nullptr ? last->date() : to};
    }
    std::optional<Secret> askPassphrase(QWidget* parent, const QString& text) override
    {
        QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog.setWindowTitle(appTitle());
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(text, &dialog);
        auto* field = new QLineEdit(&dialog);
        field->setObjectName(QStringLiteral("PassphraseEdit"));
        field->setEchoMode(QLineEdit::Password);
        // Input methods are off, so typed keys reach the field directly rather than through a
        // composition window.
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
        field->setMinimumWidth(260);
        label->setBuddy(field);
        QDialogButtonBox* buttons = answerButtons(&dialog);
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addWidget(buttons);
        field->setFocus();
        const bool given = dialog.exec() == QDialog::Accepted;
        QString typed = field->text();
        // The text is read and the field emptied before the outcome is checked, so the field is
        // cleared on Cancel as well as on OK.
        field->clear();
        Secret passphrase = Secret::fromText(typed);
        if (!given)
            return std::nullopt;
        return passphrase;
    }
    std::optional<QString> openFile(QWidget* parent, const QString& filter, const QString& fileName) override
    {
        QFileDialog dialog(parent, QString(), QString(), qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A name that does not exist may be confirmed, as with the classic open dialog.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // Only the first selected file is returned.
        return dialog.selectedFiles().constFirst();
    }
    std::optional<QString> saveFile(QWidget* parent, const QString& filter, const QString& fileName) override
    {
        QFileDialog dialog(parent, QString(), QString(), qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog itself asks nothing when the chosen file already exists.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

QtDialogs& realDialogs()
{
    // Made on first use and kept until the program ends.
    static QtDialogs instance;
    return instance;
}

Dialogs* current = nullptr;

} // namespace

Dialogs& dialogs()
{
    // A null replacement means the Qt implementation is used.
    return current != nullptr ? *current : realDialogs();
}

void setDialogs(Dialogs* replacement)
{
    current = replacement;
}

QString qtFilter(const QString& classicFilter)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs of name and patterns, and a last part without a partner is dropped.
    // Example: "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv);;All (*.*)", and an empty
    // filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace korimo::platform
