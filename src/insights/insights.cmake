# Insights screen: the offer carousels and the chat.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(screens
    hint_text.cpp hint_text.h
    insight_chat.cpp insight_chat.h
    offer_carousel.cpp offer_carousel.h
    ChatBubble.qml
    ChatBubbleFooter.qml
    ChatInputRow.qml
    ConversationBar.qml
    ConversationListRow.qml
    ConversationsPopup.qml
    FindBar.qml
    InsightPageChatSection.qml
    InsightPageCreditsSection.qml
    InsightPageDepositSection.qml
    InsightsPage.qml
    OfferStrip.qml
    OfferToAttachLine.qml
    RenameConversationDialog.qml
    SuggestedQuestions.qml
)
