#pragma once

#include "profile/info_notifier.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The suggestion shown in the empty chat field. It starts as the first base hint; start() (after
// the chat view's first frame) fixes the hint list from the statement's header line and turns
// the hint every `interval` ms to the next entry, from the last back to the first. The list is
// fixed for the life of this object: a statement changed meanwhile counts from the next one.
class HintText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The profile whose statement header picks the extra hints.
    Q_PROPERTY(InfoNotifier *info READ info WRITE setInfo NOTIFY infoChanged REQUIRED)
    // The current hint.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The hints turned through (empty until started).
    Q_PROPERTY(QStringList hints READ hints NOTIFY hintsChanged)
    // The first few hints, offered as buttons while the conversation has no question: the first
    // base hints until started, then the first of the hint list.
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY hintsChanged)
    // Period of the turn in ms (3000).
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    // start() has run.
    Q_PROPERTY(bool started READ started NOTIFY hintsChanged)
public:
    explicit HintText(QObject *parent = nullptr);

    [[nodiscard]] InfoNotifier *info() const { return m_info; }
    void setInfo(InfoNotifier *info);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QStringList hints() const { return m_hints; }
    [[nodiscard]] QStringList suggestions() const;
    [[nodiscard]] int interval() const { return m_timer.interval(); }
    void setInterval(int interval);
    [[nodiscard]] bool started() const { return !m_hints.isEmpty(); }

    // Fixes the hint list and starts turning. Runs once; later calls do nothing.
    Q_INVOKABLE void start();
    // Moves to the hint after the first occurrence of the current one.
    void advance();

    // The first line of the statement (up to the first line break); nothing without one.
    [[nodiscard]] static std::optional<QString> statementHeader(const std::optional<QString> &statementCsv);
    // The 22 base hints, plus the 3 extra ones when the header names a place or tags
    // (case-insensitive: "location", "country", "address", "city", "tag").
    [[nodiscard]] static QStringList hintsFor(const std::optional<QString> &header);
    [[nodiscard]] static QStringList baseHints();

signals:
    void infoChanged();
    void textChanged();
    void hintsChanged();
    void intervalChanged();

private:
    QPointer<InfoNotifier> m_info;
    QString m_text;
    QStringList m_hints;
    QTimer m_timer;
};
