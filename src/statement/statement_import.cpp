/*
 * Checks the account name and turns a chosen or dropped file into an open draft. chooseFile()
 * inspects the file on the calling thread and hands the read to the global thread pool; the result
 * comes back to finishRead() on this object's thread, which opens the draft. The id kept by
 * setReading() ties these steps together, as a result is used only while its id is still the
 * current one. A refused file goes through refuse() to the notices, while an empty name is
 * reported through errorText.
 */
#include "statement/statement_import.h"

#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/watched_input.h"
#include "profile/info_notifier.h"
#include "statement/statement_draft.h"
#include "statement/statement_file.h"

#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

StatementImport::StatementImport(QObject *parent)
    : QObject(parent) {
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(busyDelayMs);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] {
        if (!reading() || m_busy)
            return;
        m_busy = true;
        emit readingChanged();
    });
}

void StatementImport::setProfile(InfoNotifier *profile) {
    const auto updateStatement = [this] {
        // The profile's state also changes for other reasons, such as a new account name, so the
        // signal is sent only when the answer flips.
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
        refuse(StatementProblem::Unreadable);
        return false;
    }
    const QString path = file.toLocalFile();
    // stat() only: a pipe or a device is refused without being opened.
    const StatementFileRead inspected = inspectStatementFile(path);
    if (inspected.problem != StatementProblem::None) {
        setReading(0); // a read still running is superseded by this choice
        refuse(inspected.problem);
        return false;
    }
    // Ids count up and are not taken back when a read ends. With file A as read 1 and file B
    // chosen as read 2, the result of A finds m_readId at 2 and is dropped.
    const int readId = ++m_lastReadId;
    setReading(readId);
    // QPromise is move-only and the pool takes a copyable task.
    auto promise = std::make_shared<QPromise<StatementFileRead>>();
    promise->future().then(this, [this, readId](const StatementFileRead &read) { finishRead(readId, read); });
    // The task holds only the promise and a copy of the path, so the worker touches nothing of
    // this object, which may be gone before the read ends.
    QThreadPool::globalInstance()->start([promise, path] {
        promise->start();
        promise->addResult(readStatementFile(path));
        promise->finish();
    });
    return true;
}

void StatementImport::finishRead(int readId, const StatementFileRead &read) {
    if (readId != m_readId)
        return; // superseded by a later choice
    // Cleared before the outcome is handled, so the section no longer counts as reading when the
    // notice or fileChosen goes out.
    setReading(0);
    if (read.problem != StatementProblem::None) {
        refuse(read.problem);
        return;
    }
    if (!m_shown || !m_draft)
        return;
    emit fileChosen(m_draft->open(read.file));
}

void StatementImport::setReading(int readId) {
    if (readId == m_readId)
        return;
    const bool wasReading = reading();
    const bool wasBusy = m_busy;
    m_readId = readId;
    if (readId != 0) {
        // Starting a running timer restarts it: a choice made 60 ms into an earlier read moves the
        // busy sign to 160 ms after that read began. If m_busy is already true it stays true, so
        // the sign does not flicker between the two reads.
        m_busyTimer.start();
    } else {
        m_busyTimer.stop();
        m_busy = false;
    }
    if (wasReading != reading() || wasBusy != m_busy)
        emit readingChanged();
}

void StatementImport::refuse(StatementProblem::Problem problem) {
    qCInfo(lcUi) << "statement file refused:" << problem;
    // The file was not taken: the reason stays until the user has read it and closed it.
    if (m_notices)
        m_notices->notify(StatementProblem::text(problem), ErrorReporter::Stay::UntilClosed);
}

bool StatementImport::acceptsDrop(const QList<QUrl> &urls) {
    // The size is tested before first() is called. suffix() is what follows the last dot: "A.CSV"
    // passes, "a.csv.txt" does not.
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
