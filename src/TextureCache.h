#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

// One greyscale image at halving sizes, level 0 first, so that a sprite drawn small is
// taken from a level of about its size.
struct MipChain {
    std::vector<SDL_Texture*> levels;
    SDL_Texture* levelForScale(float scale, float& residualScale) const;
};

// White shape whose opacity is the darkness of the image; null on failure (reported on
// the standard error stream).
SDL_Surface* loadGreyscaleSurface(const char* path);
SDL_Texture* loadGreyscaleTexture(const char* path, SDL_Renderer* renderer);

// Textures by data file name, each file read once per kind.
class TextureCache {
public:
    // dataFolder is prefixed to every file name ("data/" in the client).
    explicit TextureCache(SDL_Renderer* renderer, std::string dataFolder = "data/");
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    SDL_Texture* getTexture(const std::string& name);
    SDL_Texture* getGreyscaleTexture(const std::string& name);
    SDL_Texture* getGreyscaleMipTexture(const std::string& name, float scale, float& residualScale);
    // 0xAABBGGRR: red in bits 0-7 ... alpha in bits 24-31.
    void setColourMod(uint32_t colour);
    // The caller owns the returned textures and keeps the surface; a level after level 0
    // that cannot be made ends the chain.
    MipChain buildMipChain(SDL_Surface* surface);

private:
    SDL_Renderer* renderer_;
    std::unordered_map<std::string, SDL_Texture*> textures_;
    std::unordered_map<std::string, SDL_Texture*> greyscaleTextures_;
    std::unordered_map<std::string, MipChain> greyscaleMipChains_;
    uint32_t colourMod_ = 0xFFFFFFFF;
    std::string dataFolder_;
};
