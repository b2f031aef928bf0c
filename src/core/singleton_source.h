#pragma once

#include <QJSEngine>

#include <functional>

// Where a QML singleton finds the object of the current run. The composition root installs one
// getter per type it hands out to QML; the getter may make the object on first use. A singleton's
// static create() forwards to forQml(), so the type never needs to know who owns the object.
// The type must not be constructible without arguments: QML would then make its own instance
// and never call create(). Such a type is registered through a QML_FOREIGN wrapper that holds
// create() (see NoticesSingleton).
//
// Tests build a fresh root per case and install it, so every engine they load reaches that
// case's objects.
template<class T> class SingletonSource {
public:
    using Getter = std::function<T *()>;

    static void install(Getter getter) { stored() = std::move(getter); }

    // The object of the current run, or null when nothing is installed or the getter has none.
    [[nodiscard]] static T *current() {
        const Getter &get = stored();
        return get ? get() : nullptr;
    }

    // The current object for a QML engine: C++ keeps it, the engine never deletes it.
    [[nodiscard]] static T *forQml() {
        T *object = current();
        Q_ASSERT_X(object, "SingletonSource", "no object installed for a QML singleton");
        if (object)
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

private:
    static Getter &stored() {
        static Getter instance;
        return instance;
    }
};
