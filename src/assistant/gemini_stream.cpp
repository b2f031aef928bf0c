/*
 * Turns one network reply into chunk signals and a closing finished or failed. attach connects the
 * reply to readAvailable, which calls step; each step delivers parsed output, reads a slice or
 * ends the stream, and queues another while work remains. Large batches of events are parsed on a
 * worker, and no step is taken until the result is back. Timeouts, size limits, parse failures and
 * network errors all go through fail, which acts only in the Running state and may hand the stream
 * to a recovery instead of ending it.
 */
#include "assistant/gemini_stream.h"

#include "core/http_service.h"

#include <QFuture>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>

GeminiStream::GeminiStream(QObject *parent)
    : QObject(parent) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(Failure{QStringLiteral("The assistant did not answer in time."), QStringLiteral("timeout"),
                     m_status});
    });
    m_totalDeadline.setSingleShot(true);
    connect(&m_totalDeadline, &QTimer::timeout, this, [this] {
        fail(Failure{QStringLiteral("The assistant's reply did not finish in time."),
                     QStringLiteral("timeout"), m_status});
    });
}

GeminiStream::~GeminiStream() {
    if (m_reply) {
        // abort() emits finished at once, which would call back into a stream being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void GeminiStream::attach(QNetworkReply *reply, int chunkDeadlineMs, int totalDeadlineMs,
                          const QString &secret) {
    Q_ASSERT(m_state == State::Waiting);
    m_state = State::Running;
    m_reply = reply;
    m_secret = secret;
    reply->setParent(this);
    // Flow control: the reply buffers at most this much before it is read.
    reply->setReadBufferSize(256 * 1024);
    connect(reply, &QNetworkReply::readyRead, this, &GeminiStream::readAvailable);
    // finished shares the slot because unread bytes may remain at that point; step ends the stream
    // only once they are used up.
    connect(reply, &QNetworkReply::finished, this, &GeminiStream::readAvailable);
    m_deadline.start(chunkDeadlineMs);
    m_totalDeadline.start(totalDeadlineMs);
}

void GeminiStream::failSoon(const Failure &failure) {
    Q_ASSERT(m_state == State::Waiting);
    // fail ignores a stream that is not Running, so the state changes before the call is queued.
    m_state = State::Running;
    QMetaObject::invokeMethod(
        this, [this, failure] { fail(failure); }, Qt::QueuedConnection);
}

void GeminiStream::readAvailable() {
    if (!m_readQueued) // else the next step is due anyway
        step();
}

void GeminiStream::step() {
    if (m_state != State::Running || !m_reply || m_parsing)
        return; // a parse elsewhere takes the next step when it is through
    // Stays 0 until the response headers are in; replyFinished takes a remaining 0 as no answer at
    // all.
    if (m_status == 0)
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // One step a turn of the event loop: hand over what the last slice brought, read the next
    // slice of the body, or end. A backlog of a large reply is so worked through over several
    // turns, and the window keeps answering meanwhile.
    if (m_parsed) {
        // m_parsed is emptied before the listeners run. After false the stream may be deleted, so
        // no member may be touched.
        if (!deliver(*std::exchange(m_parsed, std::nullopt)))
            return;
    } else if (m_reply->bytesAvailable() > 0) {
        m_deadline.start(); // the same interval again, from now
        const QByteArray bytes = m_reply->read(maxSliceBytes);
        if (!withinLimits(bytes.size()))
            return;
        if (m_status != 200) {
            m_errorBody += bytes;
        } else if (QList<SseReader::Event> events = m_parser.read(bytes); isLarge(events)) {
            parseElsewhere(std::move(events));
            return;
        } else {
            take(m_parser.accept(GeminiStreamParser::parse(events)));
        }
    } else if (m_reply->isFinished()) {
        // Reached only with nothing parsed or unread left, so the last chunks go out before the
        // end signal.
        replyFinished();
        return;
    } else {
        return; // until more arrives
    }
    // Data already buffered brings no new readyRead, so the stream queues its own next step. The
    // flag keeps it to one queued step at a time.
    if (!m_readQueued && (m_parsed || m_reply->bytesAvailable() > 0 || m_reply->isFinished())) {
        m_readQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_readQueued = false;
                step();
            },
            Qt::QueuedConnection);
    }
}

bool GeminiStream::isLarge(const QList<SseReader::Event> &events) {
    qsizetype size = 0;
    for (const SseReader::Event &event : events)
        size += event.data.size();
    // The sizes are added up, so two events of 32 * 1024 each reach the limit together.
    return size >= parseElsewhereChars;
}

void GeminiStream::parseElsewhere(QList<SseReader::Event> events) {
    m_parsing = true;
    auto promise = std::make_shared<QPromise<GeminiStreamParser::Parsed>>();
    // The continuation runs on the stream's thread, so m_parser is used there alone; the worker
    // calls just the static parse on its own copy of the events.
    promise->future().then(this, [this, attempt = m_attempt](GeminiStreamParser::Parsed parsed) {
        if (attempt != m_attempt)
            return; // the reply it came from has failed meanwhile
        // Must be cleared first, or the step below would return at once.
        m_parsing = false;
        take(m_parser.accept(std::move(parsed)));
        step();
    });
    // The promise cannot be copied, so a shared pointer keeps it alive until the worker is
    // through.
    QThreadPool::globalInstance()->start([promise, events = std::move(events)] {
        promise->start();
        promise->addResult(GeminiStreamParser::parse(events));
        promise->finish();
    });
}

void GeminiStream::take(GeminiStreamParser::Output output) {
    if (!output.chunks.isEmpty() || output.failure)
        m_parsed = std::move(output);
}

// Counts `bytes` more of the body; fails the stream once the body passes its limit.
bool GeminiStream::withinLimits(qint64 bytes) {
    m_bytesRead += bytes;
    const bool error = m_status != 200;
    // The limit itself still passes: an error body of 65536 bytes is accepted, and one more byte
    // fails.
    if (m_bytesRead <= (error ? maxErrorBodyBytes : maxReplyBytes))
        return true;
    fail(Failure{error ? QStringLiteral("The assistant's error answer was too large (more than 64 KB).")
                       : QStringLiteral("The assistant's answer was too large (more than 8 MB)."),
                 QStringLiteral("too_large"), m_status});
    return false;
}

bool GeminiStream::deliver(GeminiStreamParser::Output output) {
    QPointer<GeminiStream> self(this);
    for (const GeminiChunk &chunk : std::as_const(output.chunks)) {
        // Counted before the signal, so that a failure raised by a listener's action already finds
        // a chunk delivered and skips the recovery.
        ++m_chunkCount;
        emit chunkReceived(chunk);
        // A listener may delete the stream, so `self` is tested before any member is read.
        if (!self || m_state != State::Running)
            return false;
    }
    // Chunks parsed ahead of a failure are delivered first.
    if (output.failure) {
        fail(*output.failure);
        return false;
    }
    return true;
}

void GeminiStream::replyFinished() {
    const QNetworkReply::NetworkError networkError = m_reply->error();
    if (m_status == 0) {
        fail(Failure{QStringLiteral("Could not reach the assistant: %1").arg(m_reply->errorString()),
                     QStringLiteral("network"), 0});
    } else if (m_status != 200) {
        // Tested before networkError because Qt also reports an error for answers such as 404,
        // which would otherwise read as a lost connection.
        HttpResponse response;
        response.status = m_status;
        response.body = m_errorBody;
        fail(HttpService::failureFrom(response));
    } else if (networkError != QNetworkReply::NoError) {
        fail(Failure{
            QStringLiteral("The connection to the assistant was lost: %1").arg(m_reply->errorString()),
            QStringLiteral("network"), m_status});
    } else if (m_chunkCount == 0) {
        fail(
            Failure{QStringLiteral("The assistant sent an empty reply."), QStringLiteral("empty"), m_status});
    } else if (auto cut = m_parser.finish()) {
        fail(*cut);
    } else {
        m_deadline.stop();
        m_totalDeadline.stop();
        m_state = State::Finished;
        // This may run inside the reply's own finished signal, so the reply cannot be deleted
        // directly.
        m_reply->deleteLater();
        emit finished();
    }
}

void GeminiStream::fail(Failure failure) {
    if (m_state != State::Running)
        return;
    m_state = State::Failed;
    // A parse still on the worker keeps the old number, so its result is dropped even if a new
    // reply is attached by then.
    ++m_attempt;
    m_parsing = false;
    m_deadline.stop();
    m_totalDeadline.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply.clear();
    }
    // Done ahead of both exits, so the recovery and the listeners get the blanked message.
    if (!m_secret.isEmpty())
        failure.message.replace(m_secret, QStringLiteral("[hidden]"));
    if (m_recovery && m_chunkCount == 0) {
        // Taken out before the call, so a second failure is not offered to it again.
        const auto recovery = std::exchange(m_recovery, {});
        // attach and failSoon require Waiting. The status must return to 0 as well, because step
        // reads it just once per reply: a leftover 404 would make it treat a following 200 body as
        // an error.
        m_state = State::Waiting;
        m_status = 0;
        m_bytesRead = 0;
        m_errorBody.clear();
        m_parsed.reset();
        if (recovery(failure))
            return;
        if (m_state != State::Waiting)
            return; // the recovery started the stream again after all
        m_state = State::Failed;
    }
    emit failed(failure);
}
