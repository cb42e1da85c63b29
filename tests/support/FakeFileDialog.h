#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL3/SDL_dialog.h>

// Stands in for SDL's open-file dialog: records how it was asked and lets the test answer
// as the player would.
struct FakeFileDialog {
    static inline int shown = 0;
    static inline SDL_DialogFileCallback callback = nullptr;
    static inline void* userdata = nullptr;
    static inline std::vector<std::pair<std::string, std::string>> filters;
    static inline bool withWindow = false;
    static inline bool withLocation = false;
    static inline bool allowMany = false;

    static void SDLCALL show(SDL_DialogFileCallback cb, void* data, SDL_Window* window,
                             const SDL_DialogFileFilter* list, int count, const char* location, bool many)
    {
        ++shown;
        callback = cb;
        userdata = data;
        filters.clear();
        for (int i = 0; i < count; ++i)
            filters.emplace_back(list[i].name, list[i].pattern);
        withWindow = window != nullptr;
        withLocation = location != nullptr;
        allowMany = many;
    }

    // The player's answer, given on a thread of its own as SDL may do: the chosen files (an
    // empty list is a cancelled dialog), or a failed dialog.
    static void answer(const std::vector<std::string>& files, bool failed = false)
    {
        std::vector<const char*> list;
        for (const std::string& file : files)
            list.push_back(file.c_str());
        list.push_back(nullptr);
        std::thread([&] { callback(userdata, failed ? nullptr : list.data(), -1); }).join();
    }
};
