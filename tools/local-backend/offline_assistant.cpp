/*
 * Builds a canned reply that describes the request instead of answering it. offlineReply() treats
 * the last entry as the new message and takes the question and a fenced offer out of it, while
 * statementSentence() searches the earlier entries for a fenced CSV and counts its rows and
 * columns. No state is kept between calls. splitIntoChunks() stands apart from that path and cuts
 * a finished text into pieces.
 */
#include "offline_assistant.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Joins the text of the entry's parts with no separator. A part without a text string adds
// nothing, because Qt's JSON conversions fall back to empty values.
QString entryText(const QJsonValue &entry) {
    QString text;
    for (const QJsonValue part : entry.toObject().value(QStringLiteral("parts")).toArray())
        text += part.toObject().value(QStringLiteral("text")).toString();
    return text;
}

QString plural(qsizetype n, const QString &one, const QString &many) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// Rows of a CSV text (comma, double quotes, LF or CRLF), quote-aware so that a quoted field may
// hold line breaks. A trailing line end adds no row.
QList<QStringList> csvRows(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // True once the current line has a character, so a last line without a line end still becomes
    // a row.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, so "a""b" is read as
            // a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            // The CR of a CRLF was added to the field like an ordinary character, so it is taken
            // off here.
            if (field.endsWith(u'\r'))
                field.chop(1);
            rows << (row << field);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any)
        rows << (row << field);
    return rows;
}

// The statement between the ```csv fence and the closing fence of the first history entry that
// has one; a null text when there is none or the profile had none ("null").
QString sharedStatement(const QJsonArray &contents) {
    // The last entry is the new message, not history, so the loop stops before it.
    for (qsizetype i = 0; i + 1 < contents.size(); ++i) {
        const QString text = entryText(contents[i]);
        const qsizetype fence = text.indexOf(QStringLiteral("```csv"));
        if (fence < 0)
            continue;
        const qsizetype start = text.indexOf(u'\n', fence);
        // If the entry has only the opening fence, this finds that same fence; `end` then lies
        // before `start` and the entry is skipped.
        const qsizetype end = text.lastIndexOf(QStringLiteral("```"));
        if (start < 0 || end <= start)
            continue;
        QString csv = text.mid(start + 1, end - start - 1);
        // The fences are indented; the indentation is no part of the statement.
        csv.remove(QRegularExpression(QStringLiteral("^[ \\t]+")));
        csv.remove(QRegularExpression(QStringLiteral("\\r?\\n[ \\t]*$")));
        if (csv.trimmed().isEmpty() || csv.trimmed() == u"null")
            return {};
        return csv;
    }
    return {};
}

QString statementSentence(const QJsonArray &contents) {
    const QString csv = sharedStatement(contents);
    if (csv.isNull())
        return QStringLiteral("No statement was shared with me.");
    // The statement is not blank here, so there is at least one row, the header, which the row
    // count below leaves out.
    const QList<QStringList> rows = csvRows(csv);
    const QStringList header = rows.value(0);
    QStringList shown = header.mid(0, 10);
    if (header.size() > 10)
        shown << QStringLiteral("…");
    return QStringLiteral("Your statement has %1 and %2 (header: %3).")
        .arg(plural(rows.size() - 1, QStringLiteral("row"), QStringLiteral("rows")),
             plural(header.size(), QStringLiteral("column"), QStringLiteral("columns")),
             shown.join(QStringLiteral(", ")));
}

// The value of `key` in the offer's plain map notation: "{id: 1, offerName: X, website: ...}".
QString offerMember(const QString &offer, const QString &key) {
    // Values are not quoted, so one ends only where ", word: " or a closing brace follows. In
    // "{offerName: A, B, website: x}" the value of offerName is "A, B", since no colon follows the
    // B.
    const QRegularExpression member(
        QStringLiteral("(?:^|[{,]\\s*)%1: (.*?)(?=, [A-Za-z]+: |\\}\\s*$|\\}\\s*\\n)")
            .arg(QRegularExpression::escape(key)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = member.match(offer);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

bool isGreeting(const QString &question) {
    const QStringList words =
        question.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
    return !words.isEmpty() && words.size() <= 3 && (words[0] == u"hi" || words[0] == u"hello");
}

} // namespace

QString offlineReply(const QJsonArray &contents) {
    const QString message = contents.isEmpty() ? QString() : entryText(contents.last());
    QString question = message.trimmed();
    QString offerName;
    const qsizetype json = message.indexOf(QStringLiteral("```json"));
    if (json >= 0) {
        // The search starts after the seven characters of the opening fence, which would otherwise
        // match itself. Without a closing fence the offer runs to the end of the message.
        const qsizetype close = message.indexOf(QStringLiteral("```"), json + 7);
        const QString offer = message.mid(json + 7, close < 0 ? -1 : close - json - 7).trimmed();
        offerName = offerMember(offer, QStringLiteral("offerName"));
        if (offerName.isEmpty())
            offerName = offerMember(offer, QStringLiteral("name"));
        // The last marker counts, so the same words inside the offer before it do not start the
        // question.
        const qsizetype q = message.lastIndexOf(QStringLiteral("Question: "));
        if (q >= 0)
            question = message.mid(q + 10).trimmed();
    }

    QStringList sentences{QStringLiteral("(Offline assistant)")};
    if (isGreeting(question))
        sentences << QStringLiteral(
            "Hello! I'm Quorvane, your personal finance assistant (offline). I can't reach the "
            "online assistant, so I can only tell you what I received.");
    sentences << QStringLiteral("I received %1.")
                     .arg(plural(contents.size() - 1, QStringLiteral("earlier turn"),
                                 QStringLiteral("earlier turns")));
    sentences << statementSentence(contents);
    sentences << QStringLiteral("You asked: \"%1\".").arg(question);
    if (json >= 0)
        sentences << QStringLiteral("An offer was attached: %1.")
                         .arg(offerName.isEmpty() ? QStringLiteral("(no name)") : offerName);
    return sentences.join(u' ');
}

QStringList splitIntoChunks(const QString &text, int count) {
    QStringList pieces;
    qsizetype start = 0;
    for (int k = 1; k <= count && start < text.size(); ++k) {
        // Even cut points, later moved right to a space. "aa bb cc dd" in two pieces aims at 11 *
        // 1 / 2 = 5, moves to 6 and gives "aa bb " and "cc dd". A piece that has already run past
        // the next cut point makes that step add nothing.
        qsizetype end = k == count ? text.size() : text.size() * k / count;
        if (end <= start)
            continue;
        // Cut after a space, so words stay whole; the last piece takes the rest.
        while (end < text.size() && text[end - 1] != u' ')
            ++end;
        pieces << text.mid(start, end - start);
        start = end;
    }
    // Reached only when `count` is below 1: the whole text is then one piece.
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}
