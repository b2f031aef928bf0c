#pragma once

class AppServices;
class LocalBackend;

// Start-up's backend steps for a test or benchmark: the services' backend client initialised on
// `backend` and signed in with its service account. Runs the event loop until done (at most
// 15 s); false on any failure.
[[nodiscard]] bool signInToLocalBackend(AppServices &services, const LocalBackend &backend);
