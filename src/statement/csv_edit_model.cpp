/*
 * Turns the bytes of a draft file into a table, lets columns be chosen by header value, and stores
 * the chosen columns as CSV text in the profile. Opening runs from openDraft through openDecoded
 * to readTable, and ends in either a filled table or setProblem, which empties it. The choice
 * lives in m_selection; updateKeptColumns derives m_kept and the preview from it, and the check
 * list, summary and import read m_kept. After a change to the table or selection,
 * updateKeptColumns must therefore run before columnMarks or resetColumns. requestImport asks
 * before replacing a stored statement, and importStatement does the storing.
 */
#include "statement/csv_edit_model.h"

#include "core/error_reporter.h"
#include "profile/info_notifier.h"
#include "statement/csv_service.h"
#include "statement/statement_draft.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <bit>
#include <cmath>

CsvEditModel::CsvEditModel(QObject *parent)
    : QObject(parent) {}

CsvEditModel::~CsvEditModel() {
    if (m_draft)
        m_draft->release(m_draftId);
}

// The draft and its id may be set in either order: openDraft returns early until both are there,
// so the second setter opens the file.
void CsvEditModel::setDraft(StatementDraft *draft) {
    if (m_draft == draft)
        return;
    m_draft = draft;
    openDraft();
    emit inputsChanged();
}

void CsvEditModel::setDraftId(int id) {
    if (m_draftId == id)
        return;
    m_draftId = id;
    openDraft();
    emit inputsChanged();
}

const StatementFile *CsvEditModel::draftFile() const {
    return m_draft ? m_draft->file(m_draftId) : nullptr;
}

void CsvEditModel::openDraft() {
    if (!m_draft || m_draftId == 0)
        return;
    const StatementFile *file = draftFile();
    if (!file)
        setProblem(QString(), StatementProblem::Unreadable);
    else
        openDecoded(file->name, decodeStatement(file->content));
}

bool CsvEditModel::canReadAsWindows1252() const {
    const StatementFile *file = draftFile();
    return m_problem == StatementProblem::NotUtf8 && file && !file->content.isEmpty();
}

bool CsvEditModel::readAsWindows1252() {
    if (!canReadAsWindows1252())
        return false;
    const StatementFile *file = draftFile();
    return openDecoded(file->name, decodeWindows1252(file->content));
}

bool CsvEditModel::openDecoded(const QString &name, const DecodedStatement &decoded) {
    if (decoded.problem != StatementProblem::None) {
        setProblem(name, decoded.problem);
        return false;
    }
    m_text = decoded.text;
    // Must come before readTable, which masks and refreshes m_maskCounts only while this is false.
    // A choice to keep full numbers thus never carries over to the next file.
    m_keepFullNumbers = false;
    CsvTable table = readTable();
    // Every row is measured, not just the header, so one overlong row is enough to refuse the
    // file. The table stays local until then, leaving m_table to setProblem.
    qsizetype widest = 0;
    for (qsizetype row = 0; row < table.rowCount(); ++row)
        widest = std::max(widest, table.rowLength(row));
    if (widest > StatementFile::maximumColumns) {
        setProblem(name, StatementProblem::TooManyColumns);
        return false;
    }
    m_fileName = name;
    m_problem = StatementProblem::None;
    m_table = std::move(table);
    m_selection.clear();
    // Columns whose header names a card, account or reference number start unticked, unless every
    // column does: at least one stays selected.
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    m_selection.reserve(length);
    for (qsizetype position = 0; position < length; ++position) {
        if (sensitivecells::headerReason(m_table.textForm(0, position)) == sensitivecells::ColumnReason::None)
            m_selection.insert(headerKey(position));
    }
    if (m_selection.isEmpty()) {
        for (qsizetype position = 0; position < length; ++position)
            m_selection.insert(headerKey(position));
    }
    updateKeptColumns();
    resetColumns();
    emit fileChanged();
    return true;
}

CsvTable CsvEditModel::readTable() {
    // Leaves m_maskCounts as the earlier masked read set them, which lets maskSummary and
    // hasSensitiveCells still answer while the full numbers are kept.
    if (m_keepFullNumbers)
        return CSVService::instance().convertToList(m_text);
    return sensitivecells::readMasked(m_text, m_maskCounts);
}

void CsvEditModel::setKeepFullNumbers(bool keep) {
    if (keep == m_keepFullNumbers || m_table.isEmpty())
        return;
    m_keepFullNumbers = keep;
    // The same positions stay kept; a header cell that was masked may now read differently.
    const QList<qsizetype> kept = m_kept;
    m_table = readTable();
    // The old keys were made from the previous header texts and could miss in the new table, so
    // they are rebuilt from positions. The list kept is a copy because updateKeptColumns replaces
    // m_kept.
    m_selection.clear();
    for (const qsizetype position : kept)
        m_selection.insert(headerKey(position));
    updateKeptColumns();
    resetColumns();
    emit fileChanged();
}

QString CsvEditModel::maskSummary() const {
    if (m_maskCounts.isEmpty() || m_table.isEmpty())
        return {};
    if (m_keepFullNumbers)
        return tr("Full card numbers and IBANs are kept for this file.");
    // The columns with the most masked cells first, at most five named.
    std::vector<std::pair<qsizetype, qsizetype>> columns(m_maskCounts.perColumn.cbegin(),
                                                         m_maskCounts.perColumn.cend());
    // A stable sort leaves columns with equal counts in the order perColumn lists them. With seven
    // columns, the five largest are named and "2 more columns" follows.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    constexpr size_t named = 5;
    QStringList parts;
    for (size_t i = 0; i < std::min(named, columns.size()); ++i) {
        const auto [column, count] = columns[i];
        // A row longer than the header can have masked cells past the last title; position 4 is
        // then shown as "column 5".
        const QString title = column < m_table.rowLength(0) ? m_table.textForm(0, column)
                                                            : tr("column %1").arg(column + 1);
        parts << tr("%1 (%2)").arg(title).arg(count);
    }
    if (columns.size() > named)
        parts << tr("%1 more columns").arg(columns.size() - named);
    const qsizetype total = m_maskCounts.total();
    const QString cells = total == 1 ? tr("1 cell") : tr("%1 cells").arg(total);
    return tr("Masked card numbers and IBANs in %1: %2.").arg(cells, parts.join(QStringLiteral(", ")));
}

QString CsvEditModel::rowsAndColumns(qsizetype rows, qsizetype columns) {
    const QString r = rows == 1 ? tr("1 row") : tr("%1 rows").arg(rows);
    const QString c = columns == 1 ? tr("1 column") : tr("%1 columns").arg(columns);
    return tr("%1, %2").arg(r, c);
}

QString CsvEditModel::importSummary() const {
    if (m_table.isEmpty())
        return {};
    return tr("To be stored: %1").arg(rowsAndColumns(m_table.rowCount() - 1, m_kept.size()));
}

namespace {
// The first column whose header names a date ("Date", "Datum", "Buchungstag", "Fecha", "Data"), or -1.
qsizetype dateColumn(const CsvTable &table) {
    if (table.isEmpty())
        return -1;
    for (qsizetype column = 0; column < table.rowLength(0); ++column) {
        static const QRegularExpression separators(QStringLiteral("\\W+"));
        const QString header = table.textForm(0, column).toCaseFolded();
        for (const QString &word : header.split(separators, Qt::SkipEmptyParts)) {
            // Words are matched case-folded: "Booking Date" splits into "booking" and "date" and
            // matches. "fecha" and "data" must be the whole word, so "metadata" does not count.
            if (word.endsWith(u"date") || word.endsWith(u"datum") || word == u"fecha" || word == u"data" ||
                word.endsWith(u"tag"))
                return column;
        }
    }
    return -1;
}
} // namespace

QString CsvEditModel::replaceQuestion(const QString &stored) const {
    const CsvTable table = CSVService::instance().convertStoredToList(stored);
    const qsizetype rows = std::max<qsizetype>(table.rowCount() - 1, 0);
    const qsizetype columns = table.isEmpty() ? 0 : table.rowLength(0);
    QString dates;
    if (const qsizetype column = dateColumn(table); column >= 0 && rows > 0) {
        const auto dateIn = [&](qsizetype row) {
            return column < table.rowLength(row) ? table.textForm(row, column) : QString();
        };
        // Row 0 is the header. The dates are those of the first and last rows as stored, neither
        // parsed nor sorted, so a statement listed newest first reads from the later date to the
        // earlier.
        const QString first = dateIn(1);
        const QString last = dateIn(table.rowCount() - 1);
        if (first == last)
            dates = tr(", dated %1").arg(first);
        else
            dates = tr(", dated %1 to %2").arg(first, last);
    }
    return tr("A statement is already stored (%1%2). Replace it with this file (%3)?")
        .arg(rowsAndColumns(rows, columns), dates, rowsAndColumns(m_table.rowCount() - 1, m_kept.size()));
}

void CsvEditModel::setProblem(const QString &name, StatementProblem::Problem problem) {
    m_fileName = name;
    m_maskCounts = {};
    m_problem = problem;
    // With the table empty, the calls below clear m_kept, the preview and the check list too.
    m_table = CsvTable();
    m_selection.clear();
    updateKeptColumns();
    resetColumns();
    emit fileChanged();
}

QList<bool> CsvEditModel::columnMarks() const {
    QList<bool> marks(m_table.isEmpty() ? 0 : m_table.rowLength(0), false);
    // m_kept must come from the current table: a position left from a wider one would write past
    // the end of marks.
    for (const qsizetype position : m_kept)
        marks[position] = true;
    return marks;
}

void CsvEditModel::resetColumns() {
    QStringList texts;
    QStringList reasons;
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    texts.reserve(length);
    reasons.reserve(length);
    for (qsizetype position = 0; position < length; ++position) {
        texts << m_table.textForm(0, position);
        // The reason depends on the header alone, so it stays beside a column the user ticks
        // later.
        reasons << sensitivecells::reasonText(sensitivecells::headerReason(texts.last()));
    }
    m_columns.reset(texts, columnMarks(), reasons);
}

QVariantList CsvEditModel::headerCells() const {
    QVariantList cells;
    if (m_table.isEmpty())
        return cells;
    const qsizetype length = m_table.rowLength(0);
    cells.reserve(length);
    for (qsizetype position = 0; position < length; ++position) {
        cells.append(QVariantMap{{QStringLiteral("text"), m_table.textForm(0, position)},
                                 {QStringLiteral("selected"), isKept(position)}});
    }
    return cells;
}

// The kind keeps the text "42" apart from the number 42, while absent header cells all share the
// default key. A negative integer wraps when cast to quint64, but distinct integers still give
// distinct numbers.
CsvEditModel::SelectionKey CsvEditModel::headerKey(qsizetype position) const {
    SelectionKey key;
    switch (m_table.kind(0, position)) {
    case CsvCellKind::Absent:
        break;
    case CsvCellKind::Text:
        key.kind = SelectionKey::Text;
        key.text = m_table.text(0, position).toString();
        break;
    case CsvCellKind::Integer:
        key.kind = SelectionKey::Whole;
        key.number = quint64(m_table.integer(0, position));
        break;
    case CsvCellKind::Real: {
        // A whole real is the same value as the integer it equals (42.0 is 42, -0.0 is 0).
        constexpr double limit = 9223372036854775808.0; // 2^63
        const double real = m_table.real(0, position);
        // NaN never equals itself, so it gets its own kind with number left at 0, making all NaN
        // cells one value.
        if (std::isnan(real)) {
            key.kind = SelectionKey::NotANumber;
        } else if (real >= -limit && real < limit && std::trunc(real) == real) {
            // The range test has to come before the cast, as converting a double outside qint64 is
            // undefined. The upper bound is exclusive because 2^63 itself does not fit, while
            // -2^63 does. So 42.0 becomes whole 42, and 42.5 or infinity is keyed by its bits
            // instead.
            key.kind = SelectionKey::Whole;
            key.number = quint64(qint64(real));
        } else {
            key.kind = SelectionKey::Real;
            key.number = std::bit_cast<quint64>(real);
        }
        break;
    }
    }
    return key;
}

bool CsvEditModel::isKept(qsizetype position) const {
    return std::binary_search(m_kept.cbegin(), m_kept.cend(), position);
}

bool CsvEditModel::setColumnSelected(int position, bool selected) {
    if (m_table.isEmpty() || position < 0 || position >= m_table.rowLength(0))
        return false;
    SelectionKey key = headerKey(position);
    const bool wasSelected = m_selection.contains(key);
    if (selected == wasSelected)
        return wasSelected;
    if (selected) {
        m_selection.insert(std::move(key));
    } else {
        // The size counts distinct values, not columns: if the only selected value is "Amount" and
        // two columns carry it, neither can be unticked.
        if (m_selection.size() == 1)
            return true;
        m_selection.remove(key);
    }
    updateKeptColumns();
    m_columns.setSelected(columnMarks());
    return selected;
}

bool CsvEditModel::toggleColumn(int position) {
    if (m_table.isEmpty() || position < 0 || position >= m_table.rowLength(0))
        return false;
    return setColumnSelected(position, !isKept(position));
}

void CsvEditModel::updateKeptColumns() {
    QList<qsizetype> kept;
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    for (qsizetype position = 0; position < length; ++position) {
        // Equal headers go together: for A, B, A with only A selected, m_kept becomes 0 and 2.
        if (m_selection.contains(headerKey(position)))
            kept.append(position);
    }
    m_kept = std::move(kept);
    m_preview.setTable(m_table.project(m_kept, previewRowCount));
    // Sent last, since headerCells and importSummary are read again on it and need the new m_kept.
    emit selectionChanged();
}

QString CsvEditModel::importText() const {
    if (m_table.isEmpty())
        return {};
    return CSVService::instance().convertToCSV(m_table.project(m_kept));
}

bool CsvEditModel::importInto(InfoNotifier *profile) const {
    if (!profile || m_table.isEmpty())
        return false;
    const QString statement = importText();
    return profile->setState([&](const InfoState &state) {
        return state.copyWith([&](InfoState &copy) { copy.statementCsv = statement; });
    });
}

bool CsvEditModel::requestImport() {
    if (!m_profile || m_table.isEmpty())
        return false;
    // A stored empty text still counts as stored and is asked about. False here means not imported
    // yet; after a yes, importStatement has to be called.
    if (const std::optional<QString> &stored = m_profile->state().statementCsv) {
        emit replaceRequested(replaceQuestion(*stored));
        return false;
    }
    return importStatement();
}

bool CsvEditModel::importStatement() {
    // Copied before importInto overwrites it; this is the text that "Undo" puts back.
    const std::optional<QString> previous = m_profile ? m_profile->state().statementCsv : std::nullopt;
    if (!importInto(m_profile))
        return false;
    if (previous && m_notices) {
        const QString statement = m_profile->state().statementCsv.value_or(QString());
        // The notice can outlive the editor, so the closure captures guarded pointers and copied
        // texts, not this.
        const QPointer<InfoNotifier> profile = m_profile;
        const QPointer<ErrorReporter> notices = m_notices;
        m_notices->offer(tr("The stored statement was replaced."), tr("Undo"),
                         [profile, notices, before = *previous, statement] {
                             if (!profile || !notices)
                                 return;
                             // Any text other than the imported one means a later change, which
                             // undoing would overwrite.
                             if (profile->state().statementCsv != statement) {
                                 notices->notify(tr("The statement changed since the import: nothing was undone."));
                                 return;
                             }
                             const bool saved = profile->setState([&](const InfoState &state) {
                                 return state.copyWith([&](InfoState &copy) { copy.statementCsv = before; });
                             });
                             if (saved)
                                 notices->notify(tr("The previous statement is back."));
                         });
    }
    emit imported();
    return true;
}
