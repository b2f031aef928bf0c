#pragma once

#include "assistant/markdown_source.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// A Markdown text as a list of top-level blocks, each with its emoji short codes replaced, for a
// view that lays out one text item per block. When the text grows at its end (a streamed reply),
// only the last block and the blocks after it are split again and only the rows that changed
// are signalled, so a chunk costs the layout of the last block, not of the whole text.
class MarkdownBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The whole Markdown text.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The text as read aloud: the blocks' plain text (Markdown syntax removed), one per line.
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)
public:
    enum Role { MarkdownRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QString plainText() const;

signals:
    void textChanged();

private:
    struct Row {
        MarkdownBlock block;
        QString markdown;          // the block with its short codes replaced
        mutable QString plainText; // filled on first read
        mutable bool plainKnown = false;
    };

    QString m_text;
    QList<Row> m_rows;
};
