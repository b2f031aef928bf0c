/*
 * Defines the app's logging categories, one for each subsystem, so that the messages of each can
 * be filtered by its dotted name.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcStartup, "quorvane.startup")
Q_LOGGING_CATEGORY(lcStore, "quorvane.store")
Q_LOGGING_CATEGORY(lcBackend, "quorvane.backend")
Q_LOGGING_CATEGORY(lcAssistant, "quorvane.assistant")
Q_LOGGING_CATEGORY(lcRouter, "quorvane.router")
Q_LOGGING_CATEGORY(lcPreferences, "quorvane.preferences")
Q_LOGGING_CATEGORY(lcProfile, "quorvane.profile")
Q_LOGGING_CATEGORY(lcFeeds, "quorvane.feeds")
Q_LOGGING_CATEGORY(lcUi, "quorvane.ui")
