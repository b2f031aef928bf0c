#pragma once

#include "core/error_reporter.h"

#include <QtQml/qqml.h>

// The QML singleton `Notices`: the error reporter of the current run. It is declared apart from
// ErrorReporter because an ErrorReporter can be made without arguments, and QML makes a type it
// can construct itself instead of calling its create().
struct NoticesSingleton {
    Q_GADGET
    QML_FOREIGN(ErrorReporter)
    QML_NAMED_ELEMENT(Notices)
    QML_SINGLETON
public:
    // The reporter of the current run (see SingletonSource).
    static ErrorReporter *create(QQmlEngine *, QJSEngine *);
};
