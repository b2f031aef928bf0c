#pragma once

#include <QObject>
#include <QPointer>

// The setter of a view-model's input object that it follows through one signal: points `current`
// at `next`, drops every connection `receiver` had to the previous object and connects `signal` of
// the new one to `slot` (a member of `receiver`, one of its signals or a functor). Returns whether
// the input changed; the caller then emits its own change signal and refreshes.
template<class Input, class Receiver, class Signal, class Slot>
bool setWatchedInput(QPointer<Input> &current, Input *next, Receiver *receiver, Signal signal, Slot slot) {
    if (current == next)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (current)
        QObject::connect(current.data(), signal, receiver, std::move(slot));
    return true;
}
