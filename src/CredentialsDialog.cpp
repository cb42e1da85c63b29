/*
 * Runs one process-wide open-file dialog for a credentials file and passes its outcome to the main
 * thread. openCredentialsFileDialog moves the atomic state from idle to open. SDL's callback,
 * possibly on another thread, reads the file, stores the credentials under the mutex and only then
 * stores the outcome. The main thread polls each frame and, on loaded, takes the result.
 */
#include "CredentialsDialog.h"

#include <atomic>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include <SDL3/SDL_log.h>

#include "CredentialsFile.h"

namespace {

std::mutex resultMutex;
std::optional<Credentials> result;
std::atomic<uint32_t> dialogState{credentialsDialogIdle};

// SDL keeps using the filters until the callback has run, so they live for the process.
const SDL_DialogFileFilter dialogFilters[] = {
    {"Credentials files", "bin"},
    {"All files", "*"},
};

void SDLCALL onDialogClosed(void*, const char* const* fileList, int)
{
    // A null list and an empty one both mean nothing was chosen.
    if (!fileList || !fileList[0]) {
        SDL_Log("Credentials selection cancelled");
        dialogState.store(credentialsDialogCancelled);
        return;
    }
    const std::string path = fileList[0];
    try {
        Credentials credentials = readCredentialsFile(path);
        {
            std::lock_guard lock(resultMutex);
            result = std::move(credentials);
        }
        SDL_Log("Loaded credentials from %s", path.c_str());
        dialogState.store(credentialsDialogLoaded);
    } catch (const std::exception& error) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Failed to load credentials from %s: %s", path.c_str(),
                     error.what());
        dialogState.store(credentialsDialogFailed);
    }
}

}  // namespace

bool openCredentialsFileDialog(ShowOpenFileDialogFunction showDialog)
{
    uint32_t expected = credentialsDialogIdle;
    // Only one caller can win the swap from idle, so a second dialog is refused while one is open
    // or its outcome is unpolled.
    if (!dialogState.compare_exchange_strong(expected, credentialsDialogOpen))
        return false;
    showDialog(onDialogClosed, nullptr, nullptr, dialogFilters, static_cast<int>(std::size(dialogFilters)), nullptr,
               false);
    return true;
}

uint32_t pollCredentialsFileDialog()
{
    // Only the main thread polls, and the callback never changes an outcome.
    const uint32_t state = dialogState.load();
    if (state >= credentialsDialogLoaded)
        dialogState.store(credentialsDialogIdle);
    return state;
}

std::optional<Credentials> takeCredentialsFileDialogResult()
{
    std::lock_guard lock(resultMutex);
    // A second take returns nothing.
    return std::exchange(result, std::nullopt);
}
