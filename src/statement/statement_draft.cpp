/*
 * Keeps one file under a counted id, which lookups and releases must match.
 */
#include "statement/statement_draft.h"

#include "core/singleton_source.h"

int StatementDraft::open(StatementFile file) {
    m_file = std::move(file);
    m_id = ++m_lastId;
    return m_id;
}

const StatementFile *StatementDraft::file(int id) const {
    // Without a draft m_id is 0, so id 0 needs its own refusal.
    return id != 0 && id == m_id ? &m_file : nullptr;
}

void StatementDraft::release(int id) {
    if (id == 0 || id != m_id)
        return;
    // m_lastId stays, so after draft 1 the next is 2.
    m_id = 0;
    m_file = StatementFile();
}

StatementDraft *StatementDraftsSingleton::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<StatementDraft>::forQml();
}
