/*
 * Hands QML the current run's error reporter, taken from SingletonSource.
 */
#include "core/notices_singleton.h"

#include "core/singleton_source.h"

ErrorReporter *NoticesSingleton::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<ErrorReporter>::forQml();
}
