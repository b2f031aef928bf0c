# Files of this area, relative to src/.
list(APPEND QUORVANE_SOURCES
    providers/carousel/carousel_offers.h
    providers/carousel/carousel_selection.cpp providers/carousel/carousel_selection.h
    providers/conversation/active_offer.cpp providers/conversation/active_offer.h
    providers/conversation/conversation_list_model.cpp providers/conversation/conversation_list_model.h
    providers/conversation/conversation_notifier.cpp providers/conversation/conversation_notifier.h
    providers/conversation/conversation_texts.cpp providers/conversation/conversation_texts.h
    services/gemini/conversation_entry.cpp services/gemini/conversation_entry.h
    services/gemini/gemini_chat.cpp services/gemini/gemini_chat.h
    services/gemini/gemini_model.cpp services/gemini/gemini_model.h
    services/gemini/gemini_stream.cpp services/gemini/gemini_stream.h
    services/gemini/gemini_stream_parser.cpp services/gemini/gemini_stream_parser.h
    services/gemini/sse_reader.cpp services/gemini/sse_reader.h
)
list(APPEND QUORVANE_QML
)
