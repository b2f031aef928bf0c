/*
 * Keeps the rows in step with the text by comparing freshly split blocks with the rows already
 * there. setText() updates rows in place, then appends or removes at the end, so a view can keep
 * its items for untouched rows. plainText() fills a cache in each row on demand, and setText()
 * invalidates it when that row's block changes.
 */
#include "assistant/markdown_block_model.h"

#include <QTextDocument>

int MarkdownBlockModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownBlockModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || role != MarkdownRole)
        return {};
    return m_rows.at(index.row()).markdown;
}

QHash<int, QByteArray> MarkdownBlockModel::roleNames() const {
    return {{MarkdownRole, "markdown"}};
}

void MarkdownBlockModel::setText(const QString &text) {
    if (text == m_text)
        return;
    // Blocks before the last one cannot change when the text only grew at its end.
    qsizetype keep = 0;
    if (!m_rows.isEmpty() && text.startsWith(m_text))
        keep = m_rows.size() - 1;
    // With three rows and text added at the end, keep is 2 and splitting resumes where the third
    // block starts; with one row it restarts at 0.
    const qsizetype from = keep > 0 ? m_rows.at(keep).block.start : 0;
    m_text = text;
    const QList<MarkdownBlock> tail = splitMarkdownBlocks(m_text, from);

    qsizetype row = keep;
    for (const MarkdownBlock &block : tail) {
        if (row < m_rows.size()) {
            Row &old = m_rows[row];
            if (old.block != block) {
                old.block = block;
                const QString markdown = replaceEmojiShortcodes(block.text);
                old.plainKnown = false;
                // A block can differ while its displayed Markdown stays the same; the view is then
                // not told.
                if (markdown != old.markdown) {
                    old.markdown = markdown;
                    emit dataChanged(index(int(row)), index(int(row)), {MarkdownRole});
                }
            }
        } else {
            beginInsertRows({}, int(row), int(row));
            m_rows.append(Row{block, replaceEmojiShortcodes(block.text), {}, false});
            endInsertRows();
        }
        ++row;
    }
    // row now equals the new block count: five rows and three blocks remove rows 3 to 4.
    if (row < m_rows.size()) {
        beginRemoveRows({}, int(row), int(m_rows.size() - 1));
        m_rows.resize(row);
        endRemoveRows();
    }
    // Emitted last, so a handler that reads plainText() sees the finished rows.
    emit textChanged();
}

QString MarkdownBlockModel::plainText() const {
    QStringList lines;
    lines.reserve(m_rows.size());
    for (const Row &row : m_rows) {
        if (!row.plainKnown) {
            QTextDocument document;
            document.setMarkdown(row.markdown);
            row.plainText = document.toPlainText().trimmed();
            row.plainKnown = true;
        }
        lines.append(row.plainText);
    }
    return lines.join(u'\n');
}
