#include "statement/statement_import.h"

#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/watched_input.h"
#include "profile/info_notifier.h"
#include "statement/statement_draft.h"
#include "statement/statement_file.h"

#include <QFileInfo>

StatementImport::StatementImport(QObject *parent)
    : QObject(parent) {}

void StatementImport::setProfile(InfoNotifier *profile) {
    const auto updateStatement = [this] {
        if (canContinue() != m_canContinue) {
            m_canContinue = canContinue();
            emit statementChanged();
        }
    };
    if (!setWatchedInput(m_profile, profile, this, &InfoNotifier::stateChanged, updateStatement))
        return;
    emit profileChanged();
    updateStatement();
}

QString StatementImport::storedAccountName() const {
    return m_profile ? m_profile->state().accountName.value_or(QString()) : QString();
}

bool StatementImport::canContinue() const {
    return m_profile && !m_profile->state().statementCsv.value_or(QString()).isEmpty();
}

bool StatementImport::validate(const QString &text, bool storeName) {
    const QString error = text.isEmpty() ? tr("Please enter account name") : QString();
    if (error != m_errorText) {
        m_errorText = error;
        emit errorTextChanged();
    }
    if (!error.isEmpty())
        return false;
    if (storeName && m_profile) {
        m_profile->setState([&](const InfoState &state) {
            return state.copyWith([&](InfoState &copy) { copy.accountName = text; });
        });
    }
    return true;
}

bool StatementImport::submitName(const QString &text) {
    if (!validate(text, false))
        return false;
    emit focusUploadRequested();
    return true;
}

void StatementImport::upload(const QString &text) {
    validate(text, true);
    emit dialogRequested();
}

bool StatementImport::chooseFile(const QUrl &file) {
    if (!file.isLocalFile()) {
        notify(StatementProblem::text(StatementProblem::Unreadable));
        return false;
    }
    const StatementFileRead read = readStatementFile(file.toLocalFile());
    if (read.problem != StatementProblem::None) {
        qCInfo(lcUi) << "statement file refused:" << read.problem;
        notify(StatementProblem::text(read.problem));
        return false;
    }
    if (!m_shown || !m_draft)
        return false;
    emit fileChosen(m_draft->open(read.file));
    return true;
}

bool StatementImport::acceptsDrop(const QList<QUrl> &urls) {
    return urls.size() == 1 && urls.first().isLocalFile() &&
           QFileInfo(urls.first().toLocalFile()).suffix().compare(u"csv", Qt::CaseInsensitive) == 0;
}

bool StatementImport::drop(const QList<QUrl> &urls) {
    return acceptsDrop(urls) && chooseFile(urls.first());
}

void StatementImport::finish(const QString &text) {
    validate(text, true);
    emit finished();
}

void StatementImport::notify(const QString &notice) {
    if (m_notices)
        m_notices->notify(notice);
}
