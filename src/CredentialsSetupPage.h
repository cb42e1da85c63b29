#pragma once

#include <array>
#include <optional>
#include <vector>

#include "CredentialsDialog.h"
#include "OfflinePage.h"
#include "UIAction.h"

class Fonts;
class IAppState;

// The offline page that shows whether a credentials file exists and lets the player clear
// it, or set new credentials from a pasted text or a chosen file. It only appends actions;
// the main loop writes or removes the file. Returns the main menu when the player leaves.
std::optional<OfflinePage> drawCredentialsSetup(const Fonts& fonts, IAppState& app,
                                                std::array<char, 100>& credentialsText, std::vector<UIAction>& actions,
                                                ShowOpenFileDialogFunction showDialog = SDL_ShowOpenFileDialog);
