/*
 * Holds three parallel lists, texts, marks and reasons, and shows one row for each text; reset
 * replaces all three for a new header, while setSelected changes marks only and keeps the rows.
 */
#include "statement/csv_column_list_model.h"

void CsvColumnListModel::reset(const QStringList &texts, const QList<bool> &selected,
                               const QStringList &reasons) {
    beginResetModel();
    m_texts = texts;
    m_selected = selected;
    // Padding or cutting to the number of texts lets data index all three lists with one row
    // number. With 3 texts and 1 mark, the last two rows start unticked.
    m_selected.resize(m_texts.size());
    m_reasons = reasons;
    m_reasons.resize(m_texts.size());
    endResetModel();
}

void CsvColumnListModel::setSelected(const QList<bool> &selected) {
    // Stops at the shorter list: surplus marks are ignored, and rows without a new mark keep
    // theirs.
    for (qsizetype row = 0; row < m_selected.size() && row < selected.size(); ++row) {
        if (m_selected[row] == selected[row])
            continue;
        m_selected[row] = selected[row];
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed, {SelectedRole});
    }
}

int CsvColumnListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant CsvColumnListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case TitleRole:
        return m_texts[index.row()];
    case SelectedRole:
        return m_selected[index.row()];
    case ReasonRole:
        return m_reasons[index.row()];
    default:
        return {};
    }
}

QHash<int, QByteArray> CsvColumnListModel::roleNames() const {
    return {{TitleRole, "title"}, {SelectedRole, "selected"}, {ReasonRole, "reason"}};
}
