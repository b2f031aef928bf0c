/*
 * Locates stored statement files and generates CSV content of a chosen size or width, which
 * writeFile() can put on disk.
 */
#include "statement_files.h"

#include <QFile>
#include <QTemporaryDir>

QString fixture(const QString &name) {
    return qEnvironmentVariable("QUORVANE_TEST_DATA") + u'/' + name;
}

QUrl fixtureUrl(const QString &name) {
    return QUrl::fromLocalFile(fixture(name));
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// `size` must be at least 24, the header's length. Rows take 25 bytes each, so a size of 100 gives
// 24 + 3 * 25 = 99 bytes and one 'x' as padding.
QByteArray statementOfSize(qsizetype size) {
    QByteArray content("Date,Description,Amount\n");
    const QByteArray row("12/24/2024,Amazon,-45.50\n");
    while (content.size() + row.size() <= size)
        content += row;
    content += QByteArray(size - content.size(), 'x');
    return content;
}

// With 3 columns the result is "c1,c2,c3", then "1,2,3", each ended by a newline.
QByteArray wideStatement(int columns) {
    QByteArrayList header;
    QByteArrayList row;
    for (int column = 1; column <= columns; ++column) {
        header << "c" + QByteArray::number(column);
        row << QByteArray::number(column);
    }
    return header.join(',') + '\n' + row.join(',') + '\n';
}
