#include "settings/assistant_context_model.h"

#include "assistant/conversation_texts.h"
#include "core/watched_input.h"
#include "profile/info_notifier.h"

#include <QClipboard>
#include <QGuiApplication>

AssistantContextModel::AssistantContextModel(QObject *parent)
    : QAbstractListModel(parent) {}

InfoNotifier *AssistantContextModel::info() const {
    return m_info;
}

void AssistantContextModel::setInfo(InfoNotifier *info) {
    if (!setWatchedInput(m_info, info, this, &InfoNotifier::stateChanged, &AssistantContextModel::update))
        return;
    update();
    emit infoChanged();
}

void AssistantContextModel::update() {
    Conversation entries = m_info ? ConversationTexts::primingHistory(m_info->state()) : Conversation();
    if (entries.size() != m_entries.size()) {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        return;
    }
    // The priming always has the same turns; a profile change rewrites some of their texts.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i] == m_entries[i])
            continue;
        m_entries[i] = std::move(entries[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

QString AssistantContextModel::offerNote() {
    return tr("The offer shown in the Insights carousel is sent to the assistant once, with the "
              "next question you ask while it is shown, in this form:");
}

QString AssistantContextModel::offerMessageForm() {
    return ConversationTexts::questionWithOffer(tr("<your question>"), tr("<the offer's details>"));
}

void AssistantContextModel::copyEntry(int row) const {
    if (row < 0 || row >= m_entries.size())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_entries[row].text());
}

int AssistantContextModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AssistantContextModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConversationEntry &entry = m_entries[index.row()];
    const bool fromUser = entry.role == QLatin1String("user");
    switch (role) {
    case HeadingRole:
        return fromUser ? tr("Sent as you") : tr("Sent as the assistant's answer");
    case TextRole:
        return entry.text();
    case FromUserRole:
        return fromUser;
    case CopyLabelRole:
        return tr("Copy message %1").arg(index.row() + 1);
    }
    return {};
}

QHash<int, QByteArray> AssistantContextModel::roleNames() const {
    return {{HeadingRole, "heading"},
            {TextRole, "text"},
            {FromUserRole, "fromUser"},
            {CopyLabelRole, "copyLabel"}};
}
