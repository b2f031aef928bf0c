#include "app/app_container.h"
#include "app/application.h"
#include "assistant/conversation_texts.h"
#include "core/error_reporter.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"
#include "statement/csv_edit_model.h"
#include "statement/statement_draft.h"
#include "statement/statement_import.h"
#include "statement_files.h"
#include "test_app.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QStringList lines(const QString &text) {
    return text.split(u'\n');
}

// The reason beside each column box, in file order ("" for most).
QStringList reasons(CsvEditModel &model) {
    QStringList result;
    CsvColumnListModel *columns = model.columns();
    for (int row = 0; row < columns->rowCount(); ++row)
        result << columns->data(columns->index(row), CsvColumnListModel::ReasonRole).toString();
    return result;
}

const QString dots = u"\u2022\u2022\u2022\u2022 "_qs;

// A statement with card numbers and an IBAN, as a bank exports it.
const QByteArray cardStatement = "Date,Description,Amount,Card number,Reference\n"
                                 "12/01/2024,Amazon,-45.50,4111 1111 1111 1111,20241201000000000001\n"
                                 "12/02/2024,Rent DE89370400440532013000,-900,4111 1111 1111 1111,20241202000000000002\n"
                                 "12/03/2024,Refund,12.00,5555555555554444,20241203000000000003\n";

QStringList headerTexts(const CsvEditModel &model) {
    QStringList texts;
    for (const QVariant &cell : model.headerCells())
        texts << cell.toMap().value(QStringLiteral("text")).toString();
    return texts;
}

QList<bool> ticks(const CsvEditModel &model) {
    QList<bool> result;
    for (const QVariant &cell : model.headerCells())
        result << cell.toMap().value(QStringLiteral("selected")).toBool();
    return result;
}

// The preview as the screen shows it: column labels, then one line per row of cells.
QStringList previewLines(CsvTableModel &preview) {
    QStringList result{preview.headerTexts().join(u'|')};
    for (int row = 0; row < preview.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < preview.columnCount(); ++column)
            cells << preview.data(preview.index(row, column)).toString();
        result << cells.join(u'|');
    }
    return result;
}

// The column editor as the screen gets it: the import section reads the chosen file into the
// statement draft and announces the draft's id, and the editor opens that draft.
struct Editor {
    Editor() {
        import.setProperty("draft", QVariant::fromValue(&draft));
        import.setProperty("notices", QVariant::fromValue(&notices));
        QObject::connect(&notices, &ErrorReporter::noticeRequested, &notices,
                         [this](const QString &text) { notice = text; });
        QObject::connect(&import, &StatementImport::fileChosen, &model, [this](int id) {
            model.setDraft(&draft);
            model.setDraftId(id);
        });
    }

    // Chooses `file` as the file dialog does and waits for its read. True when the read started and
    // ended.
    bool choose(const QUrl &file) {
        return import.chooseFile(file) && QTest::qWaitFor([this] { return !import.reading(); });
    }
    // Chooses `file`. True when the editor opened it and it gives a table.
    bool open(const QUrl &file) { return choose(file) && model.ready(); }
    // Chooses a file `name` holding `content`.
    bool open(const QString &name, const QByteArray &content) {
        return open(QUrl::fromLocalFile(writeFile(dir, name, content)));
    }

    QTemporaryDir dir;
    StatementDraft draft;
    ErrorReporter notices;
    StatementImport import;
    CsvEditModel model;
    // The last notice the import section showed.
    QString notice;
};

} // namespace

class TstStatementImport : public QObject {
    Q_OBJECT
    // Things that are not regular files, named like statements: a folder, a pipe, a link to the pipe.
    QTemporaryDir m_special;

private slots:
    void initTestCase() {
        QVERIFY(m_special.isValid());
        QVERIFY(QDir(m_special.path()).mkdir(u"folder.csv"_qs));
        QCOMPARE(::mkfifo(QFile::encodeName(m_special.filePath(u"pipe.csv"_qs)).constData(), 0600), 0);
        QVERIFY(QFile::link(m_special.filePath(u"pipe.csv"_qs), m_special.filePath(u"link.csv"_qs)));
    }

    void previewAndImport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("previewRows");
        QTest::addColumn<int>("importedLines");

        QTest::newRow("25 rows") << u"statement_25.csv"_qs << 9 << 25;
        QTest::newRow("5 rows") << u"statement_5.csv"_qs << 4 << 5;
        QTest::newRow("header only") << u"header_only.csv"_qs << 0 << 1;
    }

    // The preview shows the header and at most 9 further rows; the import writes every row.
    void previewAndImport() {
        QFETCH(QString, file);
        QFETCH(int, previewRows);
        QFETCH(int, importedLines);

        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(file)));
        QCOMPARE(model.fileName(), file);
        QCOMPARE(model.problem(), StatementProblem::None);
        QCOMPARE(model.preview()->headerTexts(), (QStringList{u"Date"_qs, u"Description"_qs, u"Amount"_qs}));
        QCOMPARE(model.preview()->rowCount(), previewRows);
        QCOMPARE(ticks(model), (QList<bool>{true, true, true}));

        const QStringList imported = lines(model.importText());
        QCOMPARE(imported.size(), importedLines);
        QCOMPARE(imported.first(), u"Date,Description,Amount"_qs);
        if (file == u"statement_5.csv"_qs) {
            // Unquoted amounts are normalised, quoted ones kept as written; apostrophes stay inside cells.
            QCOMPARE(imported,
                     (QStringList{u"Date,Description,Amount"_qs, u"12/01/2024,Amazon,-45.5"_qs,
                                  u"12/02/2024,Baker's Dozen,42"_qs, u"12/03/2024,McDonald's,-12.0"_qs,
                                  u"12/04/2024,\"Shop, Inc\",1250.75"_qs}));
            QCOMPARE(previewLines(*model.preview()).at(2), u"12/02/2024|Baker's Dozen|42"_qs);
        }
        if (file == u"statement_25.csv"_qs)
            QCOMPARE(imported.last(), u"12/24/2024,McDonald's,1250.75"_qs);
    }

    // Deselecting a column drops it from the preview and the stored text; selecting it again puts it
    // back at its position in the file.
    void deselectAndReselect() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        const QString everything = model.importText();
        QSignalSpy selectionChanged(&model, &CsvEditModel::selectionChanged);

        QCOMPARE(model.setColumnSelected(1, false), false);
        QCOMPARE(selectionChanged.size(), 1);
        QCOMPARE(ticks(model), (QList<bool>{true, false, true}));
        QCOMPARE(model.keptColumns(), (QList<qsizetype>{0, 2}));
        QCOMPARE(previewLines(*model.preview()),
                 (QStringList{u"Date|Amount"_qs, u"12/01/2024|-45.5"_qs, u"12/02/2024|42"_qs,
                              u"12/03/2024|-12.0"_qs, u"12/04/2024|1250.75"_qs}));
        QCOMPARE(model.importText(),
                 u"Date,Amount\n12/01/2024,-45.5\n12/02/2024,42\n12/03/2024,-12.0\n12/04/2024,1250.75"_qs);

        QCOMPARE(model.setColumnSelected(1, true), true);
        QCOMPARE(ticks(model), (QList<bool>{true, true, true}));
        QCOMPARE(model.preview()->headerTexts().at(1), u"Description"_qs);
        QCOMPARE(model.importText(), everything);
    }

    void lastSelectedColumnStays() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        QCOMPARE(model.setColumnSelected(0, false), false);
        QCOMPARE(model.setColumnSelected(2, false), false);
        QSignalSpy selectionChanged(&model, &CsvEditModel::selectionChanged);
        QCOMPARE(model.setColumnSelected(1, false), true);
        QCOMPARE(selectionChanged.size(), 0);
        QCOMPARE(ticks(model), (QList<bool>{false, true, false}));
        QCOMPARE(lines(model.importText()).first(), u"Description"_qs);
    }

    // Header cells with equal values are ticked and unticked together, and a header whose cells are all
    // equal still keeps its columns.
    void duplicateHeaders() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"duplicate_headers.csv"_qs)));
        QCOMPARE(model.setColumnSelected(3, false), false);
        QCOMPARE(ticks(model), (QList<bool>{true, false, true, false}));
        QCOMPARE(model.importText(), u"Date,Description\n12/24/2024,Amazon\n12/25/2024,Shell"_qs);
        QCOMPARE(model.setColumnSelected(1, true), true);
        QCOMPARE(ticks(model), (QList<bool>{true, true, true, true}));

        QVERIFY(editor.open(u"same.csv"_qs, "x,x\n1,2\n"));
        QCOMPARE(model.setColumnSelected(0, false), true);
        QCOMPARE(ticks(model), (QList<bool>{true, true}));
        QCOMPARE(model.importText(), u"x,x\n1,2"_qs);
    }

    // Numbers in the header compare by value: 42 and 42.0 are one selection entry.
    void numericHeaderValues() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(u"numbers.csv"_qs, "42,42.0,NaN,NaN\na,b,c,d\n"));
        QCOMPARE(headerTexts(model), (QStringList{u"42"_qs, u"42.0"_qs, u"NaN"_qs, u"NaN"_qs}));
        QCOMPARE(ticks(model), (QList<bool>{true, true, true, true}));
        QCOMPARE(model.setColumnSelected(1, false), false);
        QCOMPARE(ticks(model), (QList<bool>{false, false, true, true}));
        QCOMPARE(model.importText(), u"NaN,NaN\nc,d"_qs);

        // Zero and negative zero are one value, as are two spellings of one real.
        QVERIFY(editor.open(u"zeros.csv"_qs, "0,-0.0,0.5,0.50\na,b,c,d\n"));
        QCOMPARE(model.setColumnSelected(1, false), false);
        QCOMPARE(ticks(model), (QList<bool>{false, false, true, true}));
        QCOMPARE(model.setColumnSelected(2, false), true); // the last selected value stays
        QCOMPARE(model.setColumnSelected(0, true), true);
        QCOMPARE(model.setColumnSelected(3, false), false);
        QCOMPARE(ticks(model), (QList<bool>{true, true, false, false}));
    }

    void trailingCommaHeader() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"trailing_comma_header.csv"_qs)));
        QCOMPARE(headerTexts(model), (QStringList{u"Date"_qs, u"Description"_qs, u"Amount"_qs, u"null"_qs}));
        QCOMPARE(model.preview()->headerTexts().last(), u"null"_qs);
        QCOMPARE(model.importText(),
                 u"Date,Description,Amount,null\n12/24/2024,Amazon,42,null\n12/25/2024,Shell,-45.5,x"_qs);
        QCOMPARE(model.setColumnSelected(3, false), false);
        QCOMPARE(lines(model.importText()).first(), u"Date,Description,Amount"_qs);
    }

    // A longer row loses its extra cells; a shorter one keeps what it has (and shows empty cells).
    void longAndShortRows() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"long_and_short_rows.csv"_qs)));
        QCOMPARE(model.importText(),
                 u"Date,Description,Amount\n12/24/2024,Amazon,42\n12/25/2024,Shell\n12/26/2024"_qs);
        QCOMPARE(previewLines(*model.preview()),
                 (QStringList{u"Date|Description|Amount"_qs, u"12/24/2024|Amazon|42"_qs,
                              u"12/25/2024|Shell|"_qs, u"12/26/2024||"_qs}));
        QCOMPARE(model.setColumnSelected(1, false), false);
        QCOMPARE(model.importText(), u"Date,Amount\n12/24/2024,42\n12/25/2024\n12/26/2024"_qs);
    }

    void byteOrderMarkDropped() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"bom.csv"_qs)));
        QCOMPARE(headerTexts(model).first(), u"Date"_qs);
        QCOMPARE(model.importText(), u"Date,Amount\n12/24/2024,42"_qs);
    }

    void semicolonsStoredWithCommas() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"semicolons.csv"_qs)));
        QCOMPARE(
            model.importText(),
            u"Datum,Beschreibung,Betrag\n24.12.2024,B\u00e4ckerei M\u00fcller,\"-5,20\"\n27.12.2024,Miete,-850"_qs);
    }

    void problems_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<StatementProblem::Problem>("problem");
        QTest::addColumn<QString>("text");

        QTest::newRow("not UTF-8") << u"not_utf8.csv"_qs << StatementProblem::NotUtf8
                                   << u"The file is not UTF-8 text. Export the statement as UTF-8 CSV."_qs;
        QTest::newRow("empty") << u"empty.csv"_qs << StatementProblem::NoRows << u"The file is empty."_qs;
    }

    // A file that gives no table opens the editor without columns and with a problem to show.
    void problems() {
        QFETCH(QString, file);
        QFETCH(StatementProblem::Problem, problem);
        QFETCH(QString, text);

        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        QSignalSpy fileChanged(&model, &CsvEditModel::fileChanged);
        QVERIFY(editor.choose(fixtureUrl(file)));
        QCOMPARE(fileChanged.size(), 1);
        QCOMPARE(model.problem(), problem);
        QCOMPARE(model.problemText(), text);
        QCOMPARE(model.fileName(), file);
        QVERIFY(!model.ready());
        QVERIFY(model.headerCells().isEmpty());
        QCOMPARE(model.preview()->columnCount(), 0);
        QCOMPARE(model.importText(), QString());
        QCOMPARE(model.setColumnSelected(0, true), false);
    }

    // A file that cannot be read, and anything that is not a regular file, is refused at once with a
    // notice: nothing is opened (opening a pipe would wait for a writer), no draft is opened, and the
    // editor keeps what it shows.
    void unreadableFiles_data() {
        QTest::addColumn<QUrl>("file");
        QTest::addColumn<QString>("notice");
        const QString unreadable = u"The file could not be read."_qs;
        const QString notAFile = u"This is not a file that can be imported."_qs;
        QTest::newRow("missing") << fixtureUrl(u"missing.csv"_qs) << unreadable;
        QTest::newRow("not a local file") << QUrl(u"https://example.com/statement.csv"_qs) << unreadable;
        QTest::newRow("folder") << QUrl::fromLocalFile(qEnvironmentVariable("QUORVANE_TEST_DATA"))
                                << notAFile;
        QTest::newRow("folder named .csv")
            << QUrl::fromLocalFile(m_special.filePath(u"folder.csv"_qs)) << notAFile;
        QTest::newRow("pipe") << QUrl::fromLocalFile(m_special.filePath(u"pipe.csv"_qs)) << notAFile;
        QTest::newRow("link to a pipe")
            << QUrl::fromLocalFile(m_special.filePath(u"link.csv"_qs)) << notAFile;
        QTest::newRow("/dev/null") << QUrl::fromLocalFile(u"/dev/null"_qs) << notAFile;
        QTest::newRow("/dev/zero") << QUrl::fromLocalFile(u"/dev/zero"_qs) << notAFile;
    }

    void unreadableFiles() {
        QFETCH(QUrl, file);
        QFETCH(QString, notice);
        Editor editor;
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        QSignalSpy chosen(&editor.import, &StatementImport::fileChosen);
        QVERIFY(!editor.import.chooseFile(file));
        QCOMPARE(editor.notice, notice);
        QVERIFY(!editor.import.reading());
        QTest::qWait(50);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(editor.model.ready());
        QCOMPARE(editor.model.fileName(), u"statement_5.csv"_qs);
        if (file.isLocalFile()) {
            // The reader refuses it too, on the open handle and without waiting, should the path
            // turn into a pipe between the check and the read.
            const StatementFileRead read = readStatementFile(file.toLocalFile());
            QCOMPARE(StatementProblem::text(read.problem), notice);
            QVERIFY(read.file.content.isEmpty());
        }
    }

    // The read runs off the window's thread: the choice returns before the file is read, and the
    // draft is opened when the result comes back.
    void readsInTheBackground() {
        Editor editor;
        QSignalSpy chosen(&editor.import, &StatementImport::fileChosen);
        QSignalSpy readingChanged(&editor.import, &StatementImport::readingChanged);
        QVERIFY(editor.import.chooseFile(fixtureUrl(u"statement_25.csv"_qs)));
        QVERIFY(editor.import.reading());
        QCOMPARE(chosen.size(), 0);
        QTRY_COMPARE(chosen.size(), 1);
        QVERIFY(!editor.import.reading());
        QVERIFY(!editor.import.busy());
        QVERIFY(editor.model.ready());
        QCOMPARE(editor.model.fileName(), u"statement_25.csv"_qs);

        // A second choice made while the first is read supersedes it: only the second opens.
        chosen.clear();
        QVERIFY(editor.import.chooseFile(fixtureUrl(u"statement_5.csv"_qs)));
        QVERIFY(editor.import.chooseFile(fixtureUrl(u"bom.csv"_qs)));
        QTRY_VERIFY(!editor.import.reading());
        QTest::qWait(50);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(editor.model.fileName(), u"bom.csv"_qs);
    }

    // The file stays in the draft only while an editor shows it: a new choice replaces it (an editor
    // handed the old id finds nothing), and the editor releases its draft when it goes.
    void draftLifetime() {
        Editor editor;
        QSignalSpy chosen(&editor.import, &StatementImport::fileChosen);
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        const int first = chosen.takeFirst().at(0).toInt();
        QVERIFY(editor.choose(fixtureUrl(u"bom.csv"_qs)));
        const int second = chosen.takeFirst().at(0).toInt();
        QVERIFY(second != first);
        QVERIFY(!editor.draft.file(first));
        QCOMPARE(editor.draft.file(second)->name, u"bom.csv"_qs);

        {
            CsvEditModel stale;
            stale.setDraft(&editor.draft);
            stale.setDraftId(first);
            QCOMPARE(stale.problemText(), u"The file could not be read."_qs);
            QVERIFY(!stale.ready());
        }
        QVERIFY(editor.draft.file(second)); // the stale editor released nothing
        {
            CsvEditModel shown;
            shown.setDraft(&editor.draft);
            shown.setDraftId(second);
            QCOMPARE(shown.fileName(), u"bom.csv"_qs);
        }
        QVERIFY(!editor.draft.file(second));
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<StatementProblem::Problem>("problem");
        QTest::addColumn<QString>("text");

        QTest::newRow("plain") << QByteArray("a,b") << StatementProblem::None << u"a,b"_qs;
        QTest::newRow("multi-byte") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
                                    << StatementProblem::None << u"caf\u00e9 \u20ac \U0001F600"_qs;
        QTest::newRow("only one mark dropped") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                                                             "a")
                                               << StatementProblem::None << u"\ufeffa"_qs;
        QTest::newRow("mark alone") << QByteArray("\xef\xbb\xbf") << StatementProblem::NoRows << QString();
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << StatementProblem::NotUtf8 << QString();
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << StatementProblem::NotUtf8 << QString();
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << StatementProblem::NotUtf8 << QString();
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << StatementProblem::NotUtf8 << QString();
        QTest::newRow("cut at the end") << QByteArray("ab\xe2\x82") << StatementProblem::NotUtf8 << QString();
        QTest::newRow("stray continuation") << QByteArray("a\x80z") << StatementProblem::NotUtf8 << QString();
    }

    void decoding() {
        QFETCH(QByteArray, content);
        QFETCH(StatementProblem::Problem, problem);
        QFETCH(QString, text);
        const DecodedStatement decoded = decodeStatement(content);
        QCOMPARE(decoded.problem, problem);
        QCOMPARE(decoded.text, text);
    }

    // Exactly 1,000,000 bytes are accepted; one more is refused, and so is a huge file, without reading it.
    void sizeLimit_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("1,000,000 bytes") << qint64(1'000'000) << true;
        QTest::newRow("1,000,001 bytes") << qint64(1'000'001) << false;
        QTest::newRow("8 GB") << qint64(8'000'000'000) << false;
    }

    void sizeLimit() {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);

        QTemporaryDir dir;
        QString path;
        if (size <= 2'000'000) {
            path = writeFile(dir, u"statement.csv"_qs, statementOfSize(size));
        } else {
            // Sparse: takes no room on disk, and reading it would take gigabytes of memory.
            path = writeFile(dir, u"statement.csv"_qs, QByteArray());
            QVERIFY(QFile::resize(path, size));
        }
        const StatementFileRead read = readStatementFile(path);
        QCOMPARE(read.file.name, u"statement.csv"_qs);
        QCOMPARE(read.file.size, size);
        QCOMPARE(read.problem, accepted ? StatementProblem::None : StatementProblem::TooLarge);
        QCOMPARE(read.file.content.size(), accepted ? size : 0);

        Editor editor;
        QCOMPARE(editor.open(QUrl::fromLocalFile(path)), accepted);
        QCOMPARE(editor.notice, accepted ? QString() : u"File size must be less than 1MB"_qs);
        if (accepted)
            QVERIFY(editor.model.table().rowCount() > 39'000);
    }

    // What the screens bind to is reachable from QML: the import section's draft id reaching the editor,
    // the editor's problem enumeration, the header cells and the preview's labels.
    void boundFromQml() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Quorvane
            QtObject {
                id: root
                required property StatementDraft draft
                required property url file
                property int draftId: 0
                readonly property StatementImport importer: StatementImport {
                    profile: null
                    notices: null
                    draft: root.draft
                    onFileChosen: id => root.draftId = id
                }
                readonly property CsvEditModel model: CsvEditModel {
                    draft: root.draft
                    draftId: root.draftId
                }
                readonly property bool opened: model.ready
                readonly property var headers: model.headerCells.map(cell => cell.text + (cell.selected ? "+" : "-"))
                readonly property var labels: model.preview.headerTexts
                readonly property bool isNotUtf8: model.problem === StatementProblem.NotUtf8
                function choose() { return importer.chooseFile(file) }
                function untick(position) { return model.setColumnSelected(position, false) }
            })",
                          QUrl());
        StatementDraft draft;
        for (const auto &[file, opens] :
             {std::pair{u"statement_5.csv"_qs, true}, {u"not_utf8.csv"_qs, false}}) {
            std::unique_ptr<QObject> root(component.createWithInitialProperties(
                {{u"draft"_qs, QVariant::fromValue(&draft)}, {u"file"_qs, fixtureUrl(file)}}));
            QVERIFY2(root, qPrintable(component.errorString()));
            QVariant chosen;
            QVERIFY(QMetaObject::invokeMethod(root.get(), "choose", Q_RETURN_ARG(QVariant, chosen)));
            QVERIFY(chosen.toBool());
            QTRY_VERIFY(!root->property("importer").value<StatementImport *>()->reading());
            QCOMPARE(root->property("opened").toBool(), opens);
            QCOMPARE(root->property("isNotUtf8").toBool(), !opens);
            if (!opens)
                continue;
            QCOMPARE(root->property("headers").toStringList(),
                     (QStringList{u"Date+"_qs, u"Description+"_qs, u"Amount+"_qs}));
            QVariant ticked;
            QVERIFY(QMetaObject::invokeMethod(root.get(), "untick", Q_RETURN_ARG(QVariant, ticked),
                                              Q_ARG(QVariant, 0)));
            QCOMPARE(ticked.toBool(), false);
            QCOMPARE(root->property("headers").toStringList(),
                     (QStringList{u"Date-"_qs, u"Description+"_qs, u"Amount+"_qs}));
            QCOMPARE(root->property("labels").toStringList(), (QStringList{u"Description"_qs, u"Amount"_qs}));
        }
    }


    // Columns whose header names a card, account or reference number start unticked, with the reason
    // beside them; when every column does, all start ticked.
    void sensitiveColumnsStartUnticked_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("card and reference") << QByteArray("Date,Amount,Card number,Referenz\n1/2,3,4,5\n")
                                            << QList<bool>{true, true, false, false}
                                            << QStringList{QString(), QString(), u"May hold card numbers"_qs,
                                                           u"May hold reference numbers"_qs};
        QTest::newRow("none") << QByteArray("Date,Amount\n1/2,3\n") << QList<bool>{true, true}
                              << QStringList{QString(), QString()};
        QTest::newRow("every column") << QByteArray("IBAN,Kontonummer\nx,y\n") << QList<bool>{true, true}
                                      << QStringList{u"May hold IBANs"_qs, u"May hold account numbers"_qs};
    }

    void sensitiveColumnsStartUnticked() {
        QFETCH(QByteArray, content);
        QFETCH(QList<bool>, ticked);
        QFETCH(QStringList, reasons);
        Editor editor;
        QVERIFY(editor.open(u"s.csv"_qs, content));
        QCOMPARE(ticks(editor.model), ticked);
        QCOMPARE(::reasons(editor.model), reasons);
        const QString header = lines(editor.model.importText()).first();
        QCOMPARE(header.split(u',').size(), ticked.count(true));
    }

    // Card numbers and IBANs are masked in the preview and in what "Import" stores, and the editor says
    // where; "Keep full numbers" reads the file again unmasked with the same columns kept, and masking
    // again undoes that.
    void maskingAndKeepingFullNumbers() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(u"cards.csv"_qs, cardStatement));
        QVERIFY(model.hasSensitiveCells());
        QCOMPARE(model.maskSummary(),
                 u"Masked card numbers and IBANs in 4 cells: Card number (3), Description (1)."_qs);
        QCOMPARE(ticks(model), (QList<bool>{true, true, true, false, false}));
        QVERIFY(model.setColumnSelected(3, true));
        const QString masked = u"Date,Description,Amount,Card number\n"_qs
                               u"12/01/2024,Amazon,-45.5,"_qs + dots + u"1111\n"_qs
                               u"12/02/2024,Rent "_qs + dots + u"3000,-900,"_qs + dots + u"1111\n"_qs
                               u"12/03/2024,Refund,12.0,"_qs + dots + u"4444"_qs;
        QCOMPARE(model.importText(), masked);
        QCOMPARE(previewLines(*model.preview()).at(1), u"12/01/2024|Amazon|-45.5|"_qs + dots + u"1111"_qs);

        QSignalSpy fileChanged(&model, &CsvEditModel::fileChanged);
        model.setKeepFullNumbers(true);
        QCOMPARE(fileChanged.size(), 1);
        QCOMPARE(model.maskSummary(), u"Full card numbers and IBANs are kept for this file."_qs);
        QCOMPARE(ticks(model), (QList<bool>{true, true, true, true, false}));
        QCOMPARE(model.importText(),
                 u"Date,Description,Amount,Card number\n"_qs
                 u"12/01/2024,Amazon,-45.5,4111 1111 1111 1111\n"_qs
                 u"12/02/2024,Rent DE89370400440532013000,-900,4111 1111 1111 1111\n"_qs
                 u"12/03/2024,Refund,12.0,5555555555554444"_qs);
        model.setKeepFullNumbers(false);
        QCOMPARE(model.importText(), masked);

        // A new file is masked again.
        QVERIFY(editor.open(u"again.csv"_qs, cardStatement));
        QVERIFY(!model.keepFullNumbers());
        QVERIFY(model.maskSummary().startsWith(u"Masked"_qs));
        QVERIFY(editor.open(u"plain.csv"_qs, "Date,Amount\n1/2,3\n"));
        QVERIFY(!model.hasSensitiveCells());
        QCOMPARE(model.maskSummary(), QString());
    }

    // What "Import" will store follows the kept columns; the header row is not counted.
    void importSummary() {
        Editor editor;
        CsvEditModel &model = editor.model;
        QVERIFY(editor.open(fixtureUrl(u"statement_25.csv"_qs)));
        QCOMPARE(model.importSummary(), u"To be stored: 24 rows, 3 columns"_qs);
        QVERIFY(!model.setColumnSelected(1, false));
        QCOMPARE(model.importSummary(), u"To be stored: 24 rows, 2 columns"_qs);
        QVERIFY(editor.open(fixtureUrl(u"header_only.csv"_qs)));
        QCOMPARE(model.importSummary(), u"To be stored: 0 rows, 3 columns"_qs);
        QVERIFY(editor.open(u"one.csv"_qs, "Date\n1/2\n"));
        QCOMPARE(model.importSummary(), u"To be stored: 1 row, 1 column"_qs);
    }

    // The stored statement, what a restarted app reads and what the assistant is primed with hold the
    // masked forms only; with the full numbers kept they hold the full numbers.
    void storedAndSentMasked_data() {
        QTest::addColumn<bool>("keepFullNumbers");
        QTest::newRow("masked") << false;
        QTest::newRow("full numbers kept") << true;
    }

    void storedAndSentMasked() {
        QFETCH(bool, keepFullNumbers);
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        Editor editor;
        editor.model.setProperty("profile", QVariant::fromValue(profile));
        QVERIFY(editor.open(u"cards.csv"_qs, cardStatement));
        QVERIFY(editor.model.setColumnSelected(3, true));
        editor.model.setKeepFullNumbers(keepFullNumbers);
        QVERIFY(editor.model.requestImport());

        const auto reopened = app.reopen();
        reopened->store().initialize(reopened->storeDirectory());
        const InfoNotifier restarted(reopened->store(), reopened->errors());
        const QString stored = restarted.state().statementCsv.value_or(QString());
        QString sent;
        for (const ConversationEntry &entry : ConversationTexts::primingHistory(profile->state()))
            sent += entry.text();
        for (const QString &text : {stored, sent}) {
            QCOMPARE(text.contains(u"4111 1111 1111 1111"_qs), keepFullNumbers);
            QCOMPARE(text.contains(u"5555555555554444"_qs), keepFullNumbers);
            QCOMPARE(text.contains(u"DE89370400440532013000"_qs), keepFullNumbers);
            QCOMPARE(text.contains(dots + u"4444"_qs), !keepFullNumbers);
        }
    }

    // With a statement stored, "Import" asks first and stores nothing; a yes replaces it and a notice
    // offers Undo, which stores the previous text back exactly, once. An Undo after the statement
    // changed again leaves it.
    void replaceAndUndo() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        ErrorReporter &notices = app.services().errors();
        const QString previous = u"Date,Amount,Memo\n12/24/2024,42,\"a, b\"\n12/31/2024,7.5,null"_qs;
        profile->setState([&](const InfoState &state) {
            return state.copyWith([&](InfoState &copy) { copy.statementCsv = previous; });
        });
        Editor editor;
        CsvEditModel &model = editor.model;
        model.setProperty("profile", QVariant::fromValue(profile));
        model.setProperty("notices", QVariant::fromValue(&notices));
        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        QSignalSpy asked(&model, &CsvEditModel::replaceRequested);
        QSignalSpy imported(&model, &CsvEditModel::imported);
        QSignalSpy offered(&notices, &ErrorReporter::offerRequested);

        QVERIFY(!model.requestImport());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(),
                 u"A statement is already stored (2 rows, 3 columns, dated 12/24/2024 to 12/31/2024). "
                 u"Replace it with this file (4 rows, 3 columns)?"_qs);
        QCOMPARE(profile->state().statementCsv, std::optional(previous));
        QCOMPARE(imported.size(), 0);

        QVERIFY(model.importStatement());
        QCOMPARE(imported.size(), 1);
        const QString replacement = model.importText();
        QCOMPARE(profile->state().statementCsv, std::optional(replacement));
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().at(0).toString(), u"The stored statement was replaced."_qs);
        QCOMPARE(offered.first().at(1).toString(), u"Undo"_qs);
        const int id = offered.first().at(2).toInt();

        notices.act(id);
        QCOMPARE(profile->state().statementCsv, std::optional(previous));
        const auto reopened = app.reopen();
        reopened->store().initialize(reopened->storeDirectory());
        QCOMPARE(InfoNotifier(reopened->store(), reopened->errors()).state().statementCsv, std::optional(previous));
        notices.act(id); // used
        QCOMPARE(profile->state().statementCsv, std::optional(previous));

        // Replaced again, then changed elsewhere: Undo leaves the newer statement.
        QVERIFY(model.importStatement());
        profile->setState([](const InfoState &state) {
            return state.copyWith([](InfoState &copy) { copy.statementCsv = u"Other\n1"_qs; });
        });
        notices.act(offered.last().at(2).toInt());
        QCOMPARE(profile->state().statementCsv, std::optional(u"Other\n1"_qs));
    }

    // "Import" stores the statement in the profile, which saves it, and says so.
    void importStoresStatement() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        Editor editor;
        CsvEditModel &model = editor.model;
        model.setProperty("profile", QVariant::fromValue(profile));
        QSignalSpy imported(&model, &CsvEditModel::imported);
        QVERIFY(!model.importStatement());
        QVERIFY(!profile->state().statementCsv.has_value());

        QVERIFY(editor.open(fixtureUrl(u"statement_5.csv"_qs)));
        QCOMPARE(model.setColumnSelected(1, false), false);
        QCOMPARE(imported.size(), 0);
        QVERIFY(model.importStatement());
        QCOMPARE(imported.size(), 1);
        QCOMPARE(profile->state().statementCsv, std::optional(model.importText()));

        const auto reopened = app.reopen();
        reopened->store().initialize(reopened->storeDirectory());
        const InfoNotifier restarted(reopened->store(), reopened->errors());
        QCOMPARE(restarted.state().statementCsv, std::optional(model.importText()));
    }
};

QTEST_MAIN(TstStatementImport)
#include "tst_statement_import.moc"
