#pragma once

#include "statement/statement_file.h"

#include <QObject>
#include <QtQml/qqml.h>

// The statement file the user chose, kept between the import section that reads it and the column
// editor that opens it. The file's bytes stay here: the import section hands the editor only the
// draft's id (through the router), and the editor asks for the file by that id.
//
// One draft at a time: opening a file replaces the one before, so an id names one choice and a stale
// id finds nothing.
class StatementDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")

public:
    using QObject::QObject;

    // Keeps `file` as the current draft, dropping the one before; returns its id (never 0).
    int open(StatementFile file);
    // The file of draft `id`; nullptr when that draft was replaced or released.
    [[nodiscard]] const StatementFile *file(int id) const;
    // Drops draft `id` when it is still the current one; a later draft stays.
    void release(int id);

private:
    StatementFile m_file;
    int m_id = 0;     // the current draft, 0 when there is none
    int m_lastId = 0; // the last id given out
};

// The QML singleton `StatementDrafts`: the statement draft of the current run. Declared apart
// from StatementDraft because a draft can be made without arguments, and QML makes a type it can
// construct itself instead of calling its create().
struct StatementDraftsSingleton {
    Q_GADGET
    QML_FOREIGN(StatementDraft)
    QML_NAMED_ELEMENT(StatementDrafts)
    QML_SINGLETON
public:
    // The draft of the current run (see SingletonSource).
    static StatementDraft *create(QQmlEngine *, QJSEngine *);
};
