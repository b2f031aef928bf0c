// The conversation engine's own cost of a streamed reply: 20,000 characters in 500 chunks into a
// conversation of 50 entries. The network is replaced by canned replies handed out in-process,
// so the figure covers SSE reading, chunk parsing, the chat's bookkeeping, publishing each new
// conversation and the list model's updates, and nothing of a socket.
#include "assistant/conversation_notifier.h"
#include "assistant/gemini_model.h"
#include "assistant/gemini_stream_parser.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {
constexpr int kReplyChars = 20000;
constexpr int kChunks = 500;
constexpr int kConversationEntries = 50;

// One SSE event per piece, framed as the service frames it.
QList<QByteArray> replyPieces(int chunks, int totalChars) {
    QList<QByteArray> pieces;
    const int perChunk = totalChars / chunks;
    for (int i = 0; i < chunks; ++i) {
        QString text(perChunk, u'x');
        text.replace(0, 6, QStringLiteral("**%1** ").arg(i % 10));
        const QJsonObject content{
            {QStringLiteral("role"), QStringLiteral("model")},
            {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
        QJsonObject candidate{{QStringLiteral("content"), content}, {QStringLiteral("index"), 0}};
        if (i == chunks - 1)
            candidate.insert(QStringLiteral("finishReason"), QStringLiteral("STOP"));
        const QJsonObject event{{QStringLiteral("candidates"), QJsonArray{candidate}}};
        pieces << "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\r\n\r\n";
    }
    return pieces;
}

// A 200 reply that hands out its pieces one per turn of the event loop.
class CannedReply : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest &request, QList<QByteArray> pieces, QObject *parent)
        : QNetworkReply(parent)
        , m_pieces(std::move(pieces)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::PostOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMetaObject::invokeMethod(this, &CannedReply::deliverNext, Qt::QueuedConnection);
    }
    void abort() override { m_aborted = true; }
    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override {
        return m_buffer.size() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = qMin<qint64>(maxSize, m_buffer.size());
        std::memcpy(data, m_buffer.constData(), size_t(n));
        m_buffer.remove(0, n);
        return n;
    }

private:
    void deliverNext() {
        if (m_aborted)
            return;
        if (m_next < m_pieces.size()) {
            m_buffer += m_pieces.at(m_next++);
            emit readyRead();
            QMetaObject::invokeMethod(this, &CannedReply::deliverNext, Qt::QueuedConnection);
        } else {
            setFinished(true);
            emit finished();
        }
    }

    QList<QByteArray> m_pieces;
    QByteArray m_buffer;
    qsizetype m_next = 0;
    bool m_aborted = false;
};

// Answers every request with the pieces set for it.
class CannedNetwork : public QNetworkAccessManager {
public:
    QList<QByteArray> nextReply;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override {
        return new CannedReply(request, nextReply, this);
    }
};

struct Engine {
    QTemporaryDir dir;
    StoreService store;
    ErrorReporter errors;
    std::unique_ptr<InfoNotifier> info;
    CannedNetwork network;
    std::unique_ptr<GeminiModel> model;
    std::unique_ptr<ConversationNotifier> conversation;

    Engine() {
        store.initialize(dir.path());
        info = std::make_unique<InfoNotifier>(store, errors);
        info->setState([](InfoState s) {
            s.name = QStringLiteral("Ada");
            s.statementCsv = QStringLiteral("Date,Amount\n2024-01-02,-4.5\n");
            return s;
        });
        model = std::make_unique<GeminiModel>(&network, QStringLiteral("bench-key"),
                                              QUrl(QStringLiteral("http://bench.invalid")));
        conversation = std::make_unique<ConversationNotifier>(*info, *model, nullptr, nullptr, errors);
    }

    // Sends `question` and runs the event loop until its reply has ended.
    void exchange(const QString &question, const QList<QByteArray> &reply) {
        network.nextReply = reply;
        QEventLoop loop;
        QObject::connect(conversation.get(), &ConversationNotifier::replyEnded, &loop, &QEventLoop::quit);
        conversation->sendMessage(question);
        loop.exec();
    }
};

void BM_StreamReplyIntoConversation(benchmark::State &state) {
    const QList<QByteArray> longReply = replyPieces(kChunks, kReplyChars);
    const QList<QByteArray> shortReply = replyPieces(1, 200);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        while (engine->conversation->state().size() < kConversationEntries - 1)
            engine->exchange(QStringLiteral("Earlier question"), shortReply);
        state.ResumeTiming();

        engine->exchange(QStringLiteral("The question"), longReply); // entry 50, then the reply

        state.PauseTiming();
        if (engine->conversation->state().last().text().size() != kReplyChars)
            state.SkipWithError("the reply was not assembled");
        engine.reset(); // closing the store and removing its folder is not the engine's cost
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StreamReplyIntoConversation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading part alone: SSE framing and chunk parsing of the same reply.
void BM_ParseReplyStream(benchmark::State &state) {
    const QList<QByteArray> pieces = replyPieces(kChunks, kReplyChars);
    for (auto _ : state) {
        GeminiStreamParser parser;
        qsizetype chunks = 0;
        for (const QByteArray &piece : pieces)
            chunks += parser.feed(piece).chunks.size();
        benchmark::DoNotOptimize(chunks);
    }
}
BENCHMARK(BM_ParseReplyStream)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
