#include "SoundPlayer.h"

#include <miniaudio.h>

#include <algorithm>
#include <utility>

void SoundPlayer::SoundDeleter::operator()(ma_sound* sound) const
{
    ma_sound_uninit(sound);
    delete sound;
}

SoundPlayer::SoundPlayer(std::string dataFolder)
    : engine_(std::make_unique<ma_engine>()), dataFolder_(std::move(dataFolder))
{
    // Without an output device the player stays silent instead of failing the client.
    engineStarted_ = ma_engine_init(nullptr, engine_.get()) == MA_SUCCESS;
}

SoundPlayer::~SoundPlayer()
{
    // Copies go before the decoded sounds they share data with, and all before the engine.
    playing_.clear();
    loops_.clear();
    sounds_.clear();
    if (engineStarted_) {
        ma_engine_uninit(engine_.get());
    }
}

void SoundPlayer::load(const char* name)
{
    if (!engineStarted_) {
        return;
    }
    std::string path = dataFolder_ + name;
    if (sounds_.contains(path)) {
        return;
    }
    // miniaudio 0.11.22 reads a freed node when its resource manager fails to open or
    // decode a file, so only files a plain decoder accepts are handed to it.
    ma_decoder probe;
    if (ma_decoder_init_file(path.c_str(), nullptr, &probe) != MA_SUCCESS) {
        return;
    }
    ma_decoder_uninit(&probe);
    auto sound = std::make_unique<ma_sound>();
    if (ma_sound_init_from_file(engine_.get(), path.c_str(), MA_SOUND_FLAG_DECODE, nullptr, nullptr, sound.get()) !=
        MA_SUCCESS) {
        return;
    }
    sounds_.emplace(std::move(path), SoundPtr(sound.release()));
}

ma_sound* SoundPlayer::copyOf(const char* name, float volume, float pitch, bool looping)
{
    load(name);
    auto found = sounds_.find(dataFolder_ + name);
    if (found == sounds_.end()) {
        return nullptr;
    }
    auto copy = std::make_unique<ma_sound>();
    if (ma_sound_init_copy(engine_.get(), found->second.get(), 0, nullptr, copy.get()) != MA_SUCCESS) {
        return nullptr;
    }
    ma_sound_set_volume(copy.get(), volume);
    ma_sound_set_pitch(copy.get(), pitch);
    if (looping) {
        ma_sound_set_looping(copy.get(), MA_TRUE);
    }
    ma_sound_start(copy.get());
    return copy.release();
}

void SoundPlayer::play(const char* name, float volume, float pitch)
{
    if (ma_sound* copy = copyOf(name, volume, pitch, false)) {
        playing_.emplace_back(copy);
    }
}

int SoundPlayer::playLooping(const char* name, float volume, float pitch)
{
    ma_sound* copy = copyOf(name, volume, pitch, true);
    if (!copy) {
        return 0;
    }
    const int32_t id = nextLoopId_++;
    loops_.emplace(id, SoundPtr(copy));
    return id;
}

void SoundPlayer::stopLooping(int id)
{
    loops_.erase(id);
}

bool SoundPlayer::finished(const SoundPtr& sound)
{
    return !sound || !ma_sound_is_playing(sound.get());
}

void SoundPlayer::update()
{
    std::erase_if(playing_, finished);
}

size_t SoundPlayer::finishedCount() const
{
    return static_cast<size_t>(std::count_if(playing_.begin(), playing_.end(), finished));
}
