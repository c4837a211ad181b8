#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace korimo::testing {

namespace detail {

// Breadth first, so that a window's own control is found before one of the same name further
// down. A dialog opened over the window has controls with the same names (Button1, Panel1, ...):
// its children are not the window's.
template <class T> T* findControl(const QObject& root, const QString& name)
{
    QObjectList level = root.children();
    while (!level.isEmpty()) {
        QObjectList below;
        for (QObject* child : level) {
            if (child->objectName() == name) {
                if (auto* found = dynamic_cast<T*>(child))
                    return found;
            }
            if (qobject_cast<QDialog*>(child) == nullptr)
                below += child->children();
        }
        level = below;
    }
    return nullptr;
}

} // namespace detail

// A window's control (or query, or action) by its object name, as a user's tool finds it. A
// missing control fails the test with its name instead of crashing on a null pointer.
template <class T> T* control(const QObject& window, const char* name)
{
    T* found = detail::findControl<T>(window, QLatin1String(name));
    if (found == nullptr)
        throw std::logic_error(std::string("no control named ") + name + " of the expected type");
    return found;
}

} // namespace korimo::testing
