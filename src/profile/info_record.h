#pragma once

#include "core/store_service.h"
#include "profile/info.h"

// The profile record in the "InfoState" collection: property numbers 0-8 in field order, every
// enumeration as its stored label, absent fields as absent.
[[nodiscard]] StoredRecord infoStateToStored(const InfoState &state);
// Labels that match no enumeration value read as absent (logged once per property); reading
// never fails.
[[nodiscard]] InfoState infoStateFromStored(const StoredRecord &record);
