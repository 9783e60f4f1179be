#pragma once
// A window's controls, found as the operator's tools find them: by type and object name.
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

// The child of parent named name; a missing control ends the test run with its name.
template <class T> T* Child(const QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(parent.objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}
template <class T> T* Child(const QObject& parent, const char* name) {
    return Child<T>(parent, QString::fromLatin1(name));
}
// One of a numbered row of controls: name followed by its number.
template <class T> T* Child(const QObject& parent, const char* name, int number) {
    return Child<T>(parent, QString::fromLatin1(name) + QString::number(number));
}
// A whole numbered row of controls, from 0.
template <class T> QList<T*> Row(const QObject& parent, const char* name, int count) {
    QList<T*> row;
    for (int k = 0; k < count; ++k)
        row << Child<T>(parent, name, k);
    return row;
}
