#pragma once

#include <cstdint>
#include <optional>

#include <SDL3/SDL_dialog.h>

#include "Credentials.h"

// States of the process-wide credentials file dialog. The outcome states 2 to 4 go back
// to idle once polled, so each outcome is seen once.
enum CredentialsDialogState : uint32_t {
    credentialsDialogIdle = 0,
    credentialsDialogOpen = 1,
    credentialsDialogLoaded = 2,
    credentialsDialogCancelled = 3,
    credentialsDialogFailed = 4,
};

// The call that shows the system's open-file dialog; tests pass their own.
using ShowOpenFileDialogFunction = decltype(&SDL_ShowOpenFileDialog);

// Opens the dialog unless one is open or its outcome has not been polled yet; returns
// at once. The dialog's callback may run on another thread: it reads the chosen file,
// stores the credentials under the dialog's mutex and only then publishes the state.
bool openCredentialsFileDialog(ShowOpenFileDialogFunction showDialog = SDL_ShowOpenFileDialog);

// The state; an outcome (2, 3 or 4) is reset to idle by reading it.
uint32_t pollCredentialsFileDialog();

// Moves the loaded credentials out, leaving the slot empty.
std::optional<Credentials> takeCredentialsFileDialogResult();
