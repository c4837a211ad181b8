#pragma once

#include <QToolButton>

namespace korimo {

// A tool button whose face runs its command and whose arrow opens a menu of the commands beside it
// (the classic split button). Space and Return run the command; Down or Alt+Down opens the menu,
// as on a drop-down list. A screen reader is offered both as well: "press", its first action, runs
// the command as on every other button, and "show menu" opens the menu.
class SplitButton : public QToolButton {
    Q_OBJECT
public:
    explicit SplitButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korimo
