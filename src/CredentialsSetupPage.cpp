/*
 * Draws the offline credentials page. When a credentials file exists it only offers clearing.
 * Otherwise it accepts either a pasted string, reparsed and judged every frame, or a file chosen
 * through the shared dialog, whose outcome is polled every frame. Both routes end in a
 * SetCredentialsAction, and the caller-owned text buffer outlives each frame.
 */
#include "CredentialsSetupPage.h"

#include <cstring>
#include <exception>
#include <utility>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_stdinc.h>

#include "CredentialsText.h"
#include "IAppState.h"
#include "ImGuiHelpers.h"
#include "LobbyMessages.h"
#include "Palette.h"

namespace {

constexpr float credentialsInputWidth = 300.0f;

void pasteFromClipboard(std::array<char, 100>& credentialsText)
{
    char* clipboard = SDL_GetClipboardText();
    if (clipboard && clipboard[0] != '\0') {
        // Copies at most 99 characters; longer clipboard text is cut, and the next line terminates
        // it because strncpy then writes no terminator.
        std::strncpy(credentialsText.data(), clipboard, credentialsText.size() - 1);
        credentialsText.back() = '\0';
    }
    // The clipboard string is freed in every case, the empty one included.
    SDL_free(clipboard);
}

// Parse failures become an empty result so the page can show valid or invalid without an exception
// leaving the frame.
std::optional<Credentials> parsedCredentials(const char* text)
{
    try {
        return parseCredentialText(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void drawCredentialsEntry(std::array<char, 100>& credentialsText, std::vector<UIAction>& actions,
                          ShowOpenFileDialogFunction showDialog)
{
    centredWrappedLines("No credentials found for server connection", palette::orange);
    centredWrappedLines("You can find information about obtaining and setting up credentials on the following "
                        "page, on the game website:",
                        palette::grey);
    drawWebLink(WebLink::CredentialsSetup, lobbyClientVersion);
    centredSeparator(separatorFraction);
    centredWrappedLines("If you have a credentials string, paste it here:", palette::grey);

    centreNextItem(credentialsInputWidth);
    ImGui::SetNextItemWidth(credentialsInputWidth);
    // The text holds the account's secret, so it is masked like a password.
    bool entered = ImGui::InputText("##Credentials", credentialsText.data(), credentialsText.size(),
                                    ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_Password);
    {
        DisabledWithTooltip disabled(!SDL_HasClipboardText(), nullptr);
        if (centredButton("Paste from clipboard", autoSize))
            pasteFromClipboard(credentialsText);
    }

    std::optional<Credentials> credentials;
    // Empty text shows no verdict and leaves the Set button disabled.
    if (credentialsText[0] != '\0') {
        credentials = parsedCredentials(credentialsText.data());
        if (credentials)
            centredTextColored("This is a valid credentials string", palette::green);
        else
            centredTextColored("Not a valid credentials string", palette::red);
    }
    {
        DisabledWithTooltip disabled(!credentials, "Please enter a valid credentials string");
        bool clicked = centredButton("Set credentials", autoSize);
        // Enter in the field counts like the button, but only for a valid string.
        if (credentials && (clicked || entered)) {
            actions.push_back(SetCredentialsAction{*credentials});
            // Wiping the buffer drops the secret from the field once it has been handed on.
            credentialsText.fill('\0');
        }
    }

    centredSeparator(separatorFraction);
    centredWrappedLines("If you have a credentials.bin file, use the following button to open a file browser to "
                        "load these credentials:",
                        palette::grey);
    if (centredButton("Find credentials file", autoSize))
        openCredentialsFileDialog(showDialog);
    // Polling resets any outcome to idle, so a cancelled or failed dialog is consumed here and
    // dropped; only loaded credentials are taken.
    if (pollCredentialsFileDialog() == credentialsDialogLoaded) {
        if (std::optional<Credentials> loaded = takeCredentialsFileDialogResult())
            actions.push_back(SetCredentialsAction{std::move(*loaded)});
    }
}

}  // namespace

std::optional<OfflinePage> drawCredentialsSetup(const Fonts& fonts, IAppState& app,
                                                std::array<char, 100>& credentialsText, std::vector<UIAction>& actions,
                                                ShowOpenFileDialogFunction showDialog)
{
    WindowEndGuard page = beginPage(fonts, "Credentials Setup");
    if (!page.isOpen())
        return std::nullopt;
    // A stored file hides the entry form, so credentials must be cleared before new ones can be
    // set.
    if (app.credentialsFileExists()) {
        centredTextColored("Credentials found", palette::green);
        if (centredButton("Clear credentials", autoSize))
            actions.push_back(ClearCredentialsAction{});
    } else {
        drawCredentialsEntry(credentialsText, actions, showDialog);
    }
    centredSeparator(separatorFraction);
    if (centredButton("Back to main menu", autoSize))
        return MainMenuPage{};
    return std::nullopt;
}
