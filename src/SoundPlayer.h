#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ma_engine;
struct ma_sound;

// Plays the games' sound effects. Each file is decoded into memory once; every play is a
// light copy with its own volume and pitch. Without a working sound device every call is
// a silent no-op.
class SoundPlayer {
public:
    // dataFolder is prefixed to every sound name ("data/" in the client).
    explicit SoundPlayer(std::string dataFolder = "data/");
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void load(const char* name);
    void play(const char* name, float volume, float pitch);
    // Returns the looping copy's id, or 0 when nothing plays.
    int playLooping(const char* name, float volume, float pitch);
    void stopLooping(int id);
    // Frees the one-shot copies that have finished.
    void update();

    // For tests and diagnostics.
    bool engineStarted() const { return engineStarted_; }
    size_t playingCount() const { return playing_.size(); }
    // The one-shot copies that have finished and wait for update to free them.
    size_t finishedCount() const;

private:
    // Uninitialises the sound, then frees it; only initialised sounds are held by one.
    struct SoundDeleter {
        void operator()(ma_sound* sound) const;
    };
    using SoundPtr = std::unique_ptr<ma_sound, SoundDeleter>;

    static bool finished(const SoundPtr& sound);

    // A started copy of the named sound, owned by the caller; null when nothing plays.
    ma_sound* copyOf(const char* name, float volume, float pitch, bool looping);

    std::unique_ptr<ma_engine> engine_;
    std::unordered_map<std::string, SoundPtr> sounds_;
    std::vector<SoundPtr> playing_;
    std::unordered_map<int32_t, SoundPtr> loops_;
    int32_t nextLoopId_ = 1;
    std::string dataFolder_;
    bool engineStarted_ = false;
};
