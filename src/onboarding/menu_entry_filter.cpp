/*
 * Filters a drop-down's entries by typed words while keeping their order. Entries given as an item
 * model become the proxy's source directly; a list of texts is first copied into the internal
 * m_texts, so filtering sees a model either way. Changing the entries or the label role looks up
 * the role id again and refilters, and changing the text splits it into words and refilters. Rows
 * can be translated between the filtered list and the source in both directions.
 */
#include "onboarding/menu_entry_filter.h"

#include <QJSValue>

MenuEntryFilter::MenuEntryFilter(QObject *parent) : QSortFilterProxyModel(parent) {
    // count is not stored but read from rowCount(), so changes that start in the source model must
    // be passed on as countChanged too.
    connect(this, &QAbstractItemModel::rowsInserted, this, &MenuEntryFilter::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &MenuEntryFilter::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &MenuEntryFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &MenuEntryFilter::countChanged);
}

void MenuEntryFilter::setEntries(const QVariant &entries) {
    if (m_entries == entries)
        return;
    m_entries = entries;
    QVariant value = entries;
    // A value set from QML may arrive wrapped in a QJSValue; it is unwrapped first, or neither the
    // model cast nor the list conversion below would recognise it.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (auto *model = qobject_cast<QAbstractItemModel *>(value.value<QObject *>())) {
        setSourceModel(model);
    } else {
        m_texts.setStringList(value.toStringList());
        setSourceModel(&m_texts);
    }
    // Needs the new source in place, because the role id is looked up in its role names. The
    // filter is then run again, as rows may have been judged with the previous id.
    findLabelRole();
    invalidateFilter();
    emit entriesChanged();
    emit countChanged();
}

void MenuEntryFilter::setLabelRole(const QString &role) {
    if (m_labelRole == role)
        return;
    m_labelRole = role;
    findLabelRole();
    invalidateFilter();
    emit labelRoleChanged();
    emit countChanged();
}

// Starts from the display role, which therefore also serves a list of texts, an empty role name
// and a name the model does not have.
void MenuEntryFilter::findLabelRole() {
    m_labelRoleId = Qt::DisplayRole;
    if (!sourceModel() || sourceModel() == &m_texts || m_labelRole.isEmpty())
        return;
    const QHash<int, QByteArray> roles = sourceModel()->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        if (it.value() == m_labelRole.toUtf8())
            m_labelRoleId = it.key();
}

void MenuEntryFilter::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    // Skipping empty parts makes repeated or trailing spaces harmless; a text of spaces alone
    // gives no words and keeps all entries.
    m_words = text.split(u' ', Qt::SkipEmptyParts);
    invalidateFilter();
    emit textChanged();
    emit countChanged();
}

int MenuEntryFilter::sourceRow(int row) const {
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

int MenuEntryFilter::rowOfSource(int sourceRow) const {
    if (!sourceModel())
        return -1;
    const QModelIndex proxy = mapFromSource(sourceModel()->index(sourceRow, 0));
    return proxy.isValid() ? proxy.row() : -1;
}

// Reads column 0 of the source without a null check, so callers must have a source model; data and
// filterAcceptsRow reach it only for rows that come from one.
QString MenuEntryFilter::labelOf(int sourceRow) const {
    return sourceModel()->data(sourceModel()->index(sourceRow, 0), m_labelRoleId).toString();
}

QVariant MenuEntryFilter::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int source = mapToSource(index).row();
    // The label is served under one fixed role whatever role the source uses. Roles other than the
    // three handled here are not forwarded and give an empty value.
    if (role == LabelRole || role == Qt::DisplayRole)
        return labelOf(source);
    if (role == SourceRowRole)
        return source;
    return {};
}

QHash<int, QByteArray> MenuEntryFilter::roleNames() const {
    return {{LabelRole, "label"}, {SourceRowRole, "sourceRow"}};
}

bool MenuEntryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    if (m_words.isEmpty())
        return true;
    const QString label = labelOf(sourceRow);
    // Words match anywhere in the label and in any order: "it ca" keeps "Credit Card". The first
    // word not found rejects the entry.
    for (const QString &word : m_words)
        if (!label.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}
