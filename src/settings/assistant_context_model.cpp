/*
 * Shows the priming turns of a chat as a flat, read-only list and names the model that receives
 * them. The rows are a copy, rebuilt by update() when the profile holder is replaced or reports a
 * change. The assistant is used only for the model text, so its changes leave the rows alone.
 */
#include "settings/assistant_context_model.h"

#include "assistant/conversation_notifier.h"
#include "assistant/conversation_texts.h"
#include "assistant/gemini_model.h"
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
    // The rows are refreshed before infoChanged goes out, so its handlers see the new ones. A null
    // holder empties the list.
    update();
    emit infoChanged();
}

ConversationNotifier *AssistantContextModel::assistant() const {
    return m_assistant;
}

void AssistantContextModel::setAssistant(ConversationNotifier *assistant) {
    if (m_assistant == assistant)
        return;
    // Without this the former assistant's model would go on triggering modelTextChanged.
    if (m_assistant)
        disconnect(&m_assistant->gemini(), nullptr, this, nullptr);
    m_assistant = assistant;
    if (m_assistant)
        connect(&m_assistant->gemini(), &GeminiModel::modelChanged, this,
                &AssistantContextModel::modelTextChanged);
    emit assistantChanged();
    emit modelTextChanged();
}

QString AssistantContextModel::modelText() const {
    return m_assistant ? modelTextOf(m_assistant->gemini()) : QString();
}

QString AssistantContextModel::modelTextOf(const GeminiModel &gemini) {
    switch (gemini.origin()) {
    case GeminiModel::Origin::Configured:
        return tr("Model: %1, set by QUORVANE_GEMINI_MODEL.").arg(gemini.modelName());
    case GeminiModel::Origin::Replacement: {
        // An origin of Replacement requires a non-null replacement(), which is dereferenced
        // unchecked.
        const GeminiModelChoice &choice = *gemini.replacement();
        const QString model = choice.displayName.isEmpty()
                                  ? choice.name
                                  : QStringLiteral("%1 (%2)").arg(choice.displayName, choice.name);
        // The day is taken in UTC, so a choice made at 00:30 in UTC+2 shows the day before. The
        // three-argument arg() fills all places in one pass, so a "%2" inside a name is not
        // expanded.
        return tr("Model: %1, chosen on %2 because %3 is no longer offered.")
            .arg(model, choice.chosenAt.toUTC().date().toString(Qt::ISODate), choice.replacedName);
    }
    case GeminiModel::Origin::Default:
        break;
    }
    return tr("Model: %1.").arg(gemini.modelName());
}

void AssistantContextModel::update() {
    Conversation entries = m_info ? ConversationTexts::primingHistory(m_info->state()) : Conversation();
    // A different number of turns, as when the first profile holder arrives, resets the whole
    // model. With equal counts only changed rows are signalled, so a view can keep its position.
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

// A row outside the list is ignored, so a stale row number from the page does no harm.
void AssistantContextModel::copyEntry(int row) const {
    if (row < 0 || row >= m_entries.size())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_entries[row].text());
}

int AssistantContextModel::rowCount(const QModelIndex &parent) const {
    // Rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AssistantContextModel::data(const QModelIndex &index, int role) const {
    // Rejects indexes that are invalid, out of range or from another model, which keeps the lookup
    // below within m_entries.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConversationEntry &entry = m_entries[index.row()];
    // An entry with a role other than "user" is presented as the assistant's.
    const bool fromUser = entry.role == QLatin1String("user");
    switch (role) {
    case HeadingRole:
        return fromUser ? tr("Sent as you") : tr("Sent as the assistant's answer");
    case TextRole:
        return entry.text();
    case FromUserRole:
        return fromUser;
    case CopyLabelRole:
        // Labels count from 1: row 0 reads "Copy message 1".
        return tr("Copy message %1").arg(index.row() + 1);
    }
    return {};
}

QHash<int, QByteArray> AssistantContextModel::roleNames() const {
    // QML delegates bind to these names, so renaming one means changing the delegates too.
    return {{HeadingRole, "heading"},
            {TextRole, "text"},
            {FromUserRole, "fromUser"},
            {CopyLabelRole, "copyLabel"}};
}
