/*
 * Tells screen readers about the question bar. The first bar constructed registers a factory with
 * Qt, which calls it to make an accessible interface for a bar; that interface keeps no copy of
 * the numbers and reads them from the bar on each query. Setting a new value stores it, signals
 * QML and then announces the change if assistive tools are active.
 */
#include "question_progress.h"

#include "ui/quick_item_accessible.h"

#include <QAccessible>
#include <QQuickWindow>

#include <mutex>

namespace {

// The bar as a progress bar with a value; it has no children a screen reader meets.
class ProgressAccessible : public QuickItemAccessible, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(QuestionProgress *bar)
        : QuickItemAccessible(bar) {}
    [[nodiscard]] QuestionProgress *bar() const { return static_cast<QuestionProgress *>(object()); }

    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? QString::number(bar()->value()) : QuickItemAccessible::text(t);
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !bar()->isVisible() || !bar()->window();
        return s;
    }
    // Qt reaches the value methods through this untyped pointer, so the cast has to pick the
    // second base; a plain `this` would point at another part of the object.
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    }

    [[nodiscard]] QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &) override {} // progress is shown, not set
    [[nodiscard]] QVariant maximumValue() const override { return bar()->maximum(); }
    [[nodiscard]] QVariant minimumValue() const override { return 0.0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1.0; }
};

// Qt asks with a class name; null leaves other objects to the factories registered beside this
// one.
QAccessibleInterface *progressInterface(const QString &key, QObject *object) {
    if (key == QLatin1String("QuestionProgress"))
        if (auto *bar = qobject_cast<QuestionProgress *>(object))
            return new ProgressAccessible(bar);
    return nullptr;
}

} // namespace

QuestionProgress::QuestionProgress(QQuickItem *parent)
    : QQuickItem(parent) {
    // Factories are registered for the whole process, so a second bar must not add this one again.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(progressInterface); });
}

void QuestionProgress::setValue(qreal value) {
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
    // The event carries the new value, so it follows the assignment: a reader that queries the bar
    // in response gets the same number.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_value);
        QAccessible::updateAccessibility(&event);
    }
}

void QuestionProgress::setMaximum(qreal maximum) {
    if (m_maximum == maximum)
        return;
    m_maximum = maximum;
    emit maximumChanged();
}
