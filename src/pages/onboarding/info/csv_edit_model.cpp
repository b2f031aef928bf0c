/*
 * Turns a statement file into a table whose columns are switched on and off by their header cells,
 * and stores the chosen columns as CSV text in the profile. Opening checks and decodes the
 * content, selects each distinct header value, then derives the kept positions and the preview
 * from that selection. A failed opening empties the table, after which importing refuses.
 */
#include "pages/onboarding/info/csv_edit_model.h"

#include "providers/info_notifier.h"
#include "services/csv/csv_service.h"

#include <QVariantMap>

#include <algorithm>

CsvEditModel::CsvEditModel(QObject *parent)
    : QObject(parent) {}

bool CsvEditModel::openFile(const QUrl &file) {
    if (!file.isLocalFile()) {
        setProblem(file.fileName(), StatementProblem::Unreadable);
        return false;
    }
    const StatementFileRead read = readStatementFile(file.toLocalFile());
    if (read.problem != StatementProblem::None) {
        setProblem(read.file.name, read.problem);
        return false;
    }
    return openContent(read.file.name, read.file.content);
}

bool CsvEditModel::openContent(const QString &name, QByteArrayView content) {
    // Content can arrive here without passing through openFile, so the limit is tested here too; a
    // size equal to the maximum passes.
    if (content.size() > StatementFile::maximumSize) {
        setProblem(name, StatementProblem::TooLarge);
        return false;
    }
    const DecodedStatement decoded = decodeStatement(content);
    if (decoded.problem != StatementProblem::None) {
        setProblem(name, decoded.problem);
        return false;
    }
    m_fileName = name;
    m_problem = StatementProblem::None;
    m_table = CSVService::instance().convertToList(decoded.text);
    m_selection.clear();
    // The selection holds header values, not positions: a header of Date, Amount, Amount gives two
    // entries, and both Amount columns are switched by the same one.
    for (const CsvValue &value : m_table.row(0)) {
        if (!isSelected(value))
            m_selection.append(value);
    }
    updateKeptColumns();
    emit fileChanged();
    return true;
}

void CsvEditModel::setProblem(const QString &name, StatementProblem::Problem problem) {
    m_fileName = name;
    m_problem = problem;
    m_table = CsvTable();
    m_selection.clear();
    updateKeptColumns();
    emit fileChanged();
}

QVariantList CsvEditModel::headerCells() const {
    QVariantList cells;
    if (m_table.isEmpty())
        return cells;
    const qsizetype length = m_table.rowLength(0);
    cells.reserve(length);
    for (qsizetype position = 0; position < length; ++position) {
        cells.append(QVariantMap{{QStringLiteral("text"), m_table.textForm(0, position)},
                                 {QStringLiteral("selected"), m_kept.contains(position)}});
    }
    return cells;
}

bool CsvEditModel::isSelected(const CsvValue &value) const {
    return std::any_of(m_selection.cbegin(), m_selection.cend(),
                       [&](const CsvValue &selected) { return selected.sameValue(value); });
}

bool CsvEditModel::setColumnSelected(int position, bool selected) {
    if (m_table.isEmpty() || position < 0 || position >= m_table.rowLength(0))
        return false;
    const CsvValue value = m_table.value(0, position);
    const bool wasSelected = isSelected(value);
    if (selected == wasSelected)
        return wasSelected;
    if (selected) {
        m_selection.append(value);
    } else {
        // The last selected value cannot be switched off, so a column stays kept; true tells the
        // caller that it is still selected.
        if (m_selection.size() == 1)
            return true;
        m_selection.removeIf([&](const CsvValue &entry) { return entry.sameValue(value); });
    }
    updateKeptColumns();
    return selected;
}

// Walks the header from left to right, so a column switched off and on again returns to its place
// in the file, although its value is now last in m_selection. Has to run after each change to the
// table or the selection, since the preview and the import both use m_kept.
void CsvEditModel::updateKeptColumns() {
    QList<qsizetype> kept;
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    for (qsizetype position = 0; position < length; ++position) {
        if (isSelected(m_table.value(0, position)))
            kept.append(position);
    }
    m_kept = std::move(kept);
    m_preview.setTable(m_table.project(m_kept, previewRowCount));
    emit selectionChanged();
}

QString CsvEditModel::importText() const {
    if (m_table.isEmpty())
        return {};
    return CSVService::instance().convertToCSV(m_table.project(m_kept));
}

// Changes only the statement in a copy of the state and passes on the result of setState. The
// lambdas refer to the local text, so they have to run before this method returns.
bool CsvEditModel::importInto(InfoNotifier *profile) const {
    if (!profile || m_table.isEmpty())
        return false;
    const QString statement = importText();
    return profile->setState([&](const InfoState &state) {
        return state.copyWith([&](InfoState &copy) { copy.statementCsv = statement; });
    });
}
