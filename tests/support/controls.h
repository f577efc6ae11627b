#pragma once

#include <QObject>
#include <QString>

// Finds a window's control by its object name, as a user finds it by what
// it reads. A name that is missing, or names a control of another kind,
// ends the test run with a message that says which.
template <typename T> T *control(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named \"%s\"", window->metaObject()->className(),
               T::staticMetaObject.className(), name);
    return found;
}
