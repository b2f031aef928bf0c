#pragma once

#include "statement/csv_column_list_model.h"
#include "statement/csv_table.h"
#include "statement/csv_table_model.h"
#include "statement/sensitive_cells.h"
#include "statement/statement_file.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ErrorReporter;
class InfoNotifier;
class StatementDraft;

Q_MOC_INCLUDE("core/error_reporter.h")
Q_MOC_INCLUDE("profile/info_notifier.h")
Q_MOC_INCLUDE("statement/statement_draft.h")

// The statement column editor's logic. It opens the file of one statement draft, reads it once into the
// table T (decoded as strict UTF-8, a leading byte-order mark dropped), and keeps the selection S of header
// values that decides the kept columns K. The screen binds to the header cells, the preview and the
// import. The draft is released when the editor goes.
//
// Card numbers and IBANs in the cells are masked as the file is read, before any cell is read as a
// number, unless the user keeps the full numbers for this file; columns whose header names such a
// number start unticked. What the preview shows is what "Import" stores.
class CsvEditModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The statement draft holder and the id of the draft to open (the id the import section announced).
    // Once both are set the draft's file is opened as UTF-8; an id the holder no longer knows opens as
    // an unreadable file.
    Q_PROPERTY(StatementDraft *draft READ draft WRITE setDraft NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(int draftId READ draftId WRITE setDraftId NOTIFY inputsChanged REQUIRED)
    // Where "Import" stores the statement; set by the screen.
    Q_PROPERTY(InfoNotifier *profile MEMBER m_profile NOTIFY inputsChanged)
    // Where the offer to undo a replaced statement is shown; set by the screen.
    Q_PROPERTY(ErrorReporter *notices MEMBER m_notices NOTIFY inputsChanged)
    // The chosen file's name, the screen's title.
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileChanged)
    // Why the chosen file gives no table; StatementProblem.None when it gives one or none was chosen.
    Q_PROPERTY(StatementProblem::Problem problem READ problem NOTIFY fileChanged)
    // The sentence to show for `problem`; empty when there is none.
    Q_PROPERTY(QString problemText READ problemText NOTIFY fileChanged)
    // Whether a table was read: columns can be chosen and imported.
    Q_PROPERTY(bool ready READ ready NOTIFY fileChanged)
    // One entry per header cell, in file order: {"text": its text form ("null" when absent),
    // "selected": whether its value is in the selection}.
    Q_PROPERTY(QVariantList headerCells READ headerCells NOTIFY selectionChanged)
    // The check list: one row per header cell (text form, whether it is kept).
    Q_PROPERTY(CsvColumnListModel *columns READ columns CONSTANT)
    // The first 10 rows of the table (header included) at the kept columns.
    Q_PROPERTY(CsvTableModel *preview READ preview CONSTANT)
    // The content is not UTF-8 and can be read again as Windows-1252.
    Q_PROPERTY(bool canReadAsWindows1252 READ canReadAsWindows1252 NOTIFY fileChanged)
    // How many cells of the file hold a card number or an IBAN, in which columns, and whether they are
    // masked: "Masked card numbers and IBANs in 3 cells: Card number (2), Memo (1)." "" when none does.
    Q_PROPERTY(QString maskSummary READ maskSummary NOTIFY fileChanged)
    // Whether some cell holds a card number or an IBAN ("Keep full numbers" is offered).
    Q_PROPERTY(bool hasSensitiveCells READ hasSensitiveCells NOTIFY fileChanged)
    // The file is read without masking ("Keep full numbers"); false for every new file.
    Q_PROPERTY(bool keepFullNumbers READ keepFullNumbers WRITE setKeepFullNumbers NOTIFY fileChanged)
    // What "Import" stores: "To be stored: 200 rows, 4 columns" (rows after the header).
    Q_PROPERTY(QString importSummary READ importSummary NOTIFY selectionChanged)

public:
    // Rows of the preview, the header row included.
    static constexpr qsizetype previewRowCount = 10;

    explicit CsvEditModel(QObject *parent = nullptr);
    ~CsvEditModel() override;

    [[nodiscard]] StatementDraft *draft() const { return m_draft; }
    void setDraft(StatementDraft *draft);
    [[nodiscard]] int draftId() const { return m_draftId; }
    void setDraftId(int id);

    // Opens the same bytes again decoded as Windows-1252. Only after a NotUtf8 problem.
    Q_INVOKABLE bool readAsWindows1252();

    [[nodiscard]] bool canReadAsWindows1252() const;
    [[nodiscard]] CsvColumnListModel *columns() { return &m_columns; }

    [[nodiscard]] QString fileName() const { return m_fileName; }
    [[nodiscard]] StatementProblem::Problem problem() const { return m_problem; }
    [[nodiscard]] QString problemText() const { return StatementProblem::text(m_problem); }
    [[nodiscard]] bool ready() const { return !m_table.isEmpty(); }
    [[nodiscard]] QVariantList headerCells() const;
    [[nodiscard]] CsvTableModel *preview() { return &m_preview; }
    [[nodiscard]] QString maskSummary() const;
    [[nodiscard]] bool hasSensitiveCells() const { return !m_maskCounts.isEmpty(); }
    [[nodiscard]] bool keepFullNumbers() const { return m_keepFullNumbers; }
    // Reads the file again, masked or not; the kept columns stay the same positions.
    void setKeepFullNumbers(bool keep);
    [[nodiscard]] QString importSummary() const;
    // "1 row, 1 column", "200 rows, 4 columns".
    [[nodiscard]] static QString rowsAndColumns(qsizetype rows, qsizetype columns);
    // The question asked before a new statement replaces `stored`: its rows and columns, and the
    // first and last dates of its first date column when it has one.
    [[nodiscard]] QString replaceQuestion(const QString &stored) const;

    // The table T read from the file.
    [[nodiscard]] const CsvTable &table() const { return m_table; }
    // Positions (from 0, in file order) of the header cells whose value is selected.
    [[nodiscard]] const QList<qsizetype> &keptColumns() const { return m_kept; }

    // Ticking a box appends the header cell's value to the selection; unticking removes every equal
    // value, except that the last selected value stays (the box stays ticked). Header cells with equal
    // values are ticked and unticked together. Returns whether the box is ticked afterwards.
    Q_INVOKABLE bool setColumnSelected(int position, bool selected);
    // Ticks an unticked box or unticks a ticked one, by the same rules. Returns whether it is ticked after.
    Q_INVOKABLE bool toggleColumn(int position);

    // The statement to store: the header and every further row at the kept columns, written with the
    // fixed conventions. A row shorter than the header keeps the cells it has. Empty when not ready.
    [[nodiscard]] Q_INVOKABLE QString importText() const;
    // Stores importText() as the profile's statement. Returns false when not ready or the save failed
    // (the profile holder reports that failure).
    Q_INVOKABLE bool importInto(InfoNotifier *profile) const;
    // "Import": with no statement stored, importStatement(). With one stored, stores nothing and asks
    // replaceRequested. Returns whether it imported.
    Q_INVOKABLE bool requestImport();
    // Stores the statement in `profile`, then says imported. Nothing more when the save failed. When it
    // replaced a stored statement, a notice offers "Undo" for as long as the app runs, which stores the
    // previous text back exactly (unless the statement changed again meanwhile).
    Q_INVOKABLE bool importStatement();

signals:
    void fileChanged();
    void selectionChanged();
    void inputsChanged();
    // "Import" stored the statement; the screen goes on to the rankings.
    void imported();
    // "Import" would replace the stored statement: the screen asks `question` and imports on a yes.
    void replaceRequested(const QString &question);

private:
    // A header value as the selection holds it: two keys are equal exactly when their values are the
    // same value (CsvValue::sameValue), so the selection is a hash set and a lookup costs the same
    // whatever the number of columns.
    struct SelectionKey {
        enum Kind : quint8 { Absent, Text, Whole, Real, NotANumber };
        Kind kind = Absent;
        quint64 number = 0; // a whole number's qint64 or another real's bits
        QString text;

        [[nodiscard]] bool operator==(const SelectionKey &) const = default;
        friend size_t qHash(const SelectionKey &key, size_t seed = 0) {
            return qHashMulti(seed, quint8(key.kind), key.number, key.text);
        }
    };
    [[nodiscard]] SelectionKey headerKey(qsizetype position) const;
    [[nodiscard]] bool isKept(qsizetype position) const;

    // The file of the draft the editor opened; nullptr before both inputs are set.
    [[nodiscard]] const StatementFile *draftFile() const;
    // Opens the draft's file, as strict UTF-8: a new table with every column selected.
    void openDraft();
    bool openDecoded(const QString &name, const DecodedStatement &decoded);
    // Reads m_text into the table, masked unless the full numbers are kept.
    [[nodiscard]] CsvTable readTable();
    void setProblem(const QString &name, StatementProblem::Problem problem);
    void updateKeptColumns();
    void resetColumns();
    [[nodiscard]] QList<bool> columnMarks() const;

    QPointer<StatementDraft> m_draft;
    int m_draftId = 0;
    InfoNotifier *m_profile = nullptr;
    QPointer<ErrorReporter> m_notices;
    // The decoded file, read again when the user keeps or masks the full numbers.
    QString m_text;
    bool m_keepFullNumbers = false;
    // What masking found in the file (kept when the full numbers are kept).
    sensitivecells::MaskCounts m_maskCounts;
    QString m_fileName;
    StatementProblem::Problem m_problem = StatementProblem::None;
    CsvTable m_table;
    // Invariant: never empty while the table has a header cell.
    QSet<SelectionKey> m_selection;
    // Invariant: ascending positions of the header cells whose value is in m_selection.
    QList<qsizetype> m_kept;
    CsvTableModel m_preview;
    CsvColumnListModel m_columns;
};
