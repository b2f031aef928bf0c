#include "statement/csv_edit_model.h"

#include "profile/info_notifier.h"
#include "statement/csv_service.h"
#include "statement/statement_draft.h"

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
    CsvTable table = CSVService::instance().convertToList(decoded.text);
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
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    m_selection.reserve(length);
    for (qsizetype position = 0; position < length; ++position)
        m_selection.insert(headerKey(position));
    updateKeptColumns();
    resetColumns();
    emit fileChanged();
    return true;
}

void CsvEditModel::setProblem(const QString &name, StatementProblem::Problem problem) {
    m_fileName = name;
    m_problem = problem;
    m_table = CsvTable();
    m_selection.clear();
    updateKeptColumns();
    resetColumns();
    emit fileChanged();
}

QList<bool> CsvEditModel::columnMarks() const {
    QList<bool> marks(m_table.isEmpty() ? 0 : m_table.rowLength(0), false);
    for (const qsizetype position : m_kept)
        marks[position] = true;
    return marks;
}

void CsvEditModel::resetColumns() {
    QStringList texts;
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    texts.reserve(length);
    for (qsizetype position = 0; position < length; ++position)
        texts << m_table.textForm(0, position);
    m_columns.reset(texts, columnMarks());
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
        if (std::isnan(real)) {
            key.kind = SelectionKey::NotANumber;
        } else if (real >= -limit && real < limit && std::trunc(real) == real) {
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
        if (m_selection.contains(headerKey(position)))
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

bool CsvEditModel::importInto(InfoNotifier *profile) const {
    if (!profile || m_table.isEmpty())
        return false;
    const QString statement = importText();
    return profile->setState([&](const InfoState &state) {
        return state.copyWith([&](InfoState &copy) { copy.statementCsv = statement; });
    });
}

bool CsvEditModel::importStatement() {
    if (!importInto(m_profile))
        return false;
    emit imported();
    return true;
}
