/*
 * Loads the map image, checks its digest, tiles, mirrors or rotates it as the map asks, and cuts
 * it into chunks that each carry their own change queues. Terrain reads and writes wrap the point,
 * check it against the world's bounds and go to the chunk holding it. Beside the chunks it keeps,
 * per player, the newest frame stamp of each pixel's changes, so that isSolid answers changes
 * still inside the delay window with one lookup. The stamps come from the frame's pending list and
 * are written in frameAdvance, so fill and clear belong between frameAdvance calls.
 */
#include "ChunkedWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include "AssertCondition.h"
#include "HashFeed.h"
#include "MapInfo.h"
#include "XXHashHasher.h"

namespace {

// Lets a unique_ptr own an SDL surface and destroy it when it leaves scope, also when a later step
// throws.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Keeps a surface locked while its pixels are read, where SDL requires it.
class SurfaceReadLock {
public:
    // Locks only surfaces that SDL_MUSTLOCK flags; a failed lock throws, so the destructor never
    // unlocks a surface it did not lock.
    explicit SurfaceReadLock(SDL_Surface* surface) : surface_(surface)
    {
        if (SDL_MUSTLOCK(surface_)) {
            if (!SDL_LockSurface(surface_)) {
                throw std::runtime_error(std::string("Failed to lock surface: ") + SDL_GetError());
            }
            locked_ = true;
        }
    }
    ~SurfaceReadLock()
    {
        if (locked_) {
            SDL_UnlockSurface(surface_);
        }
    }
    // Copying is deleted so that exactly one object unlocks the surface.
    SurfaceReadLock(const SurfaceReadLock&) = delete;
    SurfaceReadLock& operator=(const SurfaceReadLock&) = delete;

private:
    SDL_Surface* surface_;
    bool locked_ = false;
};

// ARGB8888 pixels, image rows from the top down.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Zero-filled; the size product is taken in size_t so that a large width times height does not
    // overflow int.
    PixelImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    // Row-major: row r, column c sits at r * width + c, so each image row is contiguous and can be
    // copied in one call.
    uint32_t& at(int row, int col) { return pixels[static_cast<size_t>(row) * width + col]; }
    uint32_t at(int row, int col) const { return pixels[static_cast<size_t>(row) * width + col]; }
    const uint32_t* rowStart(int row) const { return &pixels[static_cast<size_t>(row) * width]; }
};

// Returns a new ARGB8888 copy owned by the caller; throws with SDL's error text when conversion
// fails.
SurfacePtr convertToArgb(SDL_Surface* surface)
{
    SurfacePtr converted(SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ARGB8888));
    if (!converted) {
        throw std::runtime_error(std::string("Failed to convert surface: ") + SDL_GetError());
    }
    return converted;
}

// Converts only when the surface has another format; the converted copy lives in a local owner and
// is destroyed on return, after its pixels are copied out.
PixelImage readImage(SDL_Surface* surface)
{
    SurfacePtr converted;
    if (surface->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = convertToArgb(surface);
        surface = converted.get();
    }
    PixelImage image(surface->w, surface->h);
    SurfaceReadLock lock(surface);
    const auto* rows = static_cast<const uint8_t*>(surface->pixels);
    for (int row = 0; row < image.height; ++row) {
        // Copies width * 4 bytes per row and steps the source by pitch, so any padding at the end
        // of a surface row is dropped.
        std::memcpy(&image.at(row, 0), rows + static_cast<size_t>(row) * surface->pitch,
                    static_cast<size_t>(image.width) * sizeof(uint32_t));
    }
    return image;
}

// Returns a new surface the caller must destroy; throws if SDL cannot create it.
SDL_Surface* toSurface(const PixelImage& image)
{
    SDL_Surface* surface = SDL_CreateSurface(image.width, image.height, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        throw std::runtime_error(std::string("Failed to create surface: ") + SDL_GetError());
    }
    auto* rows = static_cast<uint8_t*>(surface->pixels);
    for (int row = 0; row < image.height; ++row) {
        // Each row goes to its pitch offset, so the copy holds whatever row padding SDL chose.
        std::memcpy(rows + static_cast<size_t>(row) * surface->pitch, image.rowStart(row),
                    static_cast<size_t>(image.width) * sizeof(uint32_t));
    }
    return surface;
}

// Tile (k, l) starts at row k * height and column l * width: a 100 x 50 source with repeatX 3
// becomes 300 x 50, its third copy starting at column 200.
PixelImage repeated(const PixelImage& source, int repeatX, int repeatY)
{
    PixelImage result(repeatX * source.width, repeatY * source.height);
    for (int k = 0; k < repeatY; ++k) {
        for (int l = 0; l < repeatX; ++l) {
            for (int i = 0; i < source.height; ++i) {
                std::copy_n(source.rowStart(i), source.width, &result.at(k * source.height + i, l * source.width));
            }
        }
    }
    return result;
}

// Doubles the width, each row followed by its mirror: for w = 4, column 0 lands at columns 0 and
// 7, column 3 at columns 3 and 4.
PixelImage mirroredX(const PixelImage& source)
{
    const int w = source.width;
    PixelImage result(2 * w, source.height);
    for (int i = 0; i < source.height; ++i) {
        for (int j = 0; j < w; ++j) {
            result.at(i, j) = source.at(i, j);
            result.at(i, 2 * w - 1 - j) = source.at(i, j);
        }
    }
    return result;
}

// Doubles the height: source row i goes to rows h - 1 - i and h + i, so the upper half is the
// source upside down and the halves meet at the source's top row; for h = 3, row 0 lands at rows 2
// and 3.
PixelImage mirroredY(const PixelImage& source)
{
    const int h = source.height;
    PixelImage result(source.width, 2 * h);
    for (int i = 0; i < h; ++i) {
        std::copy_n(source.rowStart(i), source.width, &result.at(h - 1 - i, 0));
        std::copy_n(source.rowStart(i), source.width, &result.at(h + i, 0));
    }
    return result;
}

// Builds 2n x 2n from four quarter turns of the n x n source about the result's centre, the
// unturned copy in the lower-left quarter. For n = 2, the pixel at row 0, column 0 lands at (2,
// 0), (0, 1), (1, 3) and (3, 2).
PixelImage rotated4(const PixelImage& source)
{
    if (source.width != source.height) {
        throw std::runtime_error("Quarter-turn tiling needs a square map image");
    }
    const int n = source.width;
    PixelImage result(2 * n, 2 * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const uint32_t value = source.at(i, j);
            result.at(n + i, j) = value;
            result.at(j, n - 1 - i) = value;
            result.at(n - 1 - i, 2 * n - 1 - j) = value;
            result.at(2 * n - 1 - j, n + i) = value;
        }
    }
    return result;
}

}  // namespace

// The lock covers only the pixel reads; width and height are fed after the rows, so images with
// the same pixel bytes but different shapes feed different input.
void hashSurface(SDL_Surface* surface, IHasher& hasher)
{
    const int w = surface->w;
    const int h = surface->h;
    HashFeed out(hasher);
    {
        SurfaceReadLock lock(surface);
        const auto* rows = static_cast<const uint8_t*>(surface->pixels);
        // Rows are copied out, as a pitch need not keep them aligned for 32-bit reads.
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int i = 0; i < h; ++i) {
            std::memcpy(row.data(), rows + static_cast<size_t>(i) * surface->pitch, row.size() * sizeof(uint32_t));
            out.feedEach(row);
        }
    }
    out.feed(int32_t{w});
    out.feed(int32_t{h});
}

// Each step works on the result of the one before: with repeatX 2 and mirrorX, a 100-wide image
// becomes 200 and then 400 wide. rotate4 throws unless that result is square.
SDL_Surface* scaleMapImage(SDL_Surface* surface, const MapInfo& map)
{
    PixelImage image = readImage(surface);
    if (map.repeatX > 1 || map.repeatY > 1) {
        image = repeated(image, map.repeatX, map.repeatY);
    }
    if (map.mirrorX) {
        image = mirroredX(image);
    }
    if (map.mirrorY) {
        image = mirroredY(image);
    }
    if (map.rotate4) {
        image = rotated4(image);
    }
    return toSurface(image);
}

ChunkedWorld::ChunkedWorld(SDL_Renderer* renderer, int playerCount, int localPlayer, int delayFrames,
                           const MapInfo& map, const std::string& dataFolder)
    : renderer_(renderer), localPlayer_(localPlayer), delayFrames_(delayFrames), wrapX_(map.wrapX), wrapY_(map.wrapY),
      viewWrapX_(map.viewWrapX), viewWrapY_(map.viewWrapY)
{
    if (delayFrames < 1) {
        throw std::runtime_error("Terrain needs at least one delay frame");
    }
    if (playerCount < 1 || localPlayer < 0 || localPlayer >= playerCount) {
        throw std::runtime_error("Terrain needs the local player among its players");
    }

    // dataFolder is prefixed as it is, so it needs its trailing separator.
    const std::string path = dataFolder + map.imageFile;
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        throw std::runtime_error("Failed to load image '" + map.imageFile + "': " + SDL_GetError());
    }
    SurfacePtr converted = convertToArgb(loaded.get());
    loaded.reset();

    // The digest covers the converted, unscaled pixels; an expected digest of 0 skips the check.
    XXHashHasher hasher;
    hashSurface(converted.get(), hasher);
    if (map.expectedImageDigest != 0 && hasher.digest() != map.expectedImageDigest) {
        throw std::runtime_error("Image checksum does not match, for '" + map.imageFile + "'");
    }

    // The scaled surface is owned by a temporary that destroys it once its pixels are read into
    // image.
    const PixelImage image = readImage(SurfacePtr(scaleMapImage(converted.get(), map)).get());
    converted.reset();
    if (image.width <= 0 || image.height <= 0) {
        throw std::runtime_error("Map image is empty, for '" + map.imageFile + "'");
    }

    // Rounds up: a 600-pixel width gives 3 columns and a world 768 wide, whose last 168 columns
    // keep what a default Chunk holds.
    cols_ = (image.width + Chunk::size - 1) / Chunk::size;
    rows_ = (image.height + Chunk::size - 1) / Chunk::size;
    std::vector<Chunk> cut(static_cast<size_t>(rows_) * cols_);
    for (int i = 0; i < image.height; ++i) {
        // Image rows run top down but world y grows upwards, so image row 0 becomes y =
        // image.height - 1.
        const int y = image.height - 1 - i;
        for (int x = 0; x < image.width; ++x) {
            // x >> 8 and y >> 8 pick the 256-pixel chunk, as chunkAt does; the pixel is passed in
            // world coordinates.
            cut[static_cast<size_t>(y >> 8) * cols_ + (x >> 8)].setPixel(x, y, image.at(i, x));
        }
    }

    chunks_.resize(static_cast<size_t>(rows_));
    for (int r = 0; r < rows_; ++r) {
        chunks_[r].reserve(static_cast<size_t>(cols_));
        for (int c = 0; c < cols_; ++c) {
            chunks_[r].push_back(std::make_unique<ChunkWithChangeQueues>(cut[static_cast<size_t>(r) * cols_ + c],
                                                                         playerCount, localPlayer, delayFrames));
        }
    }
    // One null slot per player and chunk, allocated on that player's first change there;
    // newChanges_ starts empty per player.
    lastChanges_.resize(static_cast<size_t>(playerCount));
    for (auto& perChunk : lastChanges_) {
        perChunk.resize(static_cast<size_t>(rows_) * cols_);
    }
    newChanges_.resize(static_cast<size_t>(playerCount));
}

void ChunkedWorld::wrapPoint(int& x, int& y) const
{
    if (wrapX_) {
        const int w = width();
        if (x < 0) {
            x += w;
        }
        if (x >= w) {
            x -= w;
        }
    }
    if (wrapY_) {
        const int h = height();
        if (y < 0) {
            y += h;
        }
        if (y >= h) {
            y -= h;
        }
    }
}

bool ChunkedWorld::locate(int& x, int& y) const
{
    wrapPoint(x, y);
    return x >= 0 && x < width() && y >= 0 && y < height();
}

bool ChunkedWorld::isSolid(int player, int x, int y) const
{
    if (!locate(x, y)) {
        return true;
    }
    BV_ASSERT(player >= 0 && player < static_cast<int>(lastChanges_.size()));
    const ChunkWithChangeQueues& chunk = chunkAt(x, y);
    // The local player starts from synced, any other player from settled.
    const bool start = isSolidPixel((player == localPlayer_ ? chunk.synced() : chunk.settled()).pixel(x, y));
    const uint32_t* changes = lastChanges_[player][static_cast<size_t>(y >> 8) * cols_ + (x >> 8)].get();
    if (!changes) {
        return start;
    }
    const uint32_t change = changes[Chunk::index(x, y)];
    // Frame f's stamp is written as frameNumber_ becomes f + 1. With delayFrames 3, a change made
    // in frame 5 is seen at frame numbers 6, 7 and 8; at 9 the difference is 4, more than 3, and
    // the chunk's pixel answers alone.
    if (change == 0 || frameNumber_ - (change >> 1) > static_cast<uint32_t>(delayFrames_)) {
        return start;
    }
    // Bit 0 set means cleared, so the pixel is solid only when the newest visible change was a
    // fill.
    return (change & 1) == 0;
}

bool ChunkedWorld::isIndestructible(int x, int y) const
{
    if (!locate(x, y)) {
        return true;
    }
    return chunkAt(x, y).isIndestructible(x, y);
}

void ChunkedWorld::fill(int player, int x, int y)
{
    queueChange(player, x, y, false);
}

void ChunkedWorld::clear(int player, int x, int y)
{
    queueChange(player, x, y, true);
}

void ChunkedWorld::queueChange(int player, int x, int y, bool cleared)
{
    // Points outside the world after wrapping are dropped before any chunk is touched.
    if (!locate(x, y)) {
        return;
    }
    ChunkWithChangeQueues& chunk = chunkAt(x, y);
    // The chunk ignores changes to indestructible pixels, and so must the record of them.
    if (chunk.isIndestructible(x, y)) {
        return;
    }
    if (cleared) {
        chunk.clear(player, x, y);
    } else {
        chunk.fill(player, x, y);
    }
    BV_ASSERT(player >= 0 && player < static_cast<int>(newChanges_.size()));
    // The chunk number uses lastChanges_'s row-major order, so frameAdvance indexes it directly.
    // The stamp is written only at frame end, so reads during this frame never see it.
    newChanges_[player].push_back({(y >> 8) * cols_ + (x >> 8), Chunk::index(x, y), cleared});
}

void ChunkedWorld::frameAdvance()
{
    // Every chunk advances first. This frame's changes are then stamped with the current number,
    // and only after that does the number grow.
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            chunks_[r][c]->frameAdvance();
        }
    }
    for (size_t player = 0; player < newChanges_.size(); ++player) {
        for (const NewChange& change : newChanges_[player]) {
            std::unique_ptr<uint32_t[]>& changes = lastChanges_[player][static_cast<size_t>(change.chunk)];
            // Allocated on demand: a player's first change in a chunk costs Chunk::pixelCount
            // words, zero-filled so that every other pixel reads as no change.
            if (!changes) {
                changes = std::make_unique<uint32_t[]>(Chunk::pixelCount);
            }
            uint32_t& last = changes[change.pixel];
            // A player's changes of one frame arrive in call order, and a clear stamped in this
            // frame stays: fill then clear and clear then fill in frame 7 both leave (7 << 1) | 1.
            // A stamp from an older frame is overwritten.
            const bool earlierClearThisFrame = (last >> 1) == frameNumber_ && (last & 1) != 0;
            last = (frameNumber_ << 1) | ((change.cleared || earlierClearThisFrame) ? 1u : 0u);
        }
        // Cleared so that each change is stamped only once.
        newChanges_[player].clear();
    }
    ++frameNumber_;
}

// Only the synced copies are hashed, in row then column order, so every client feeds the same
// chunks in the same order.
void ChunkedWorld::hash(IHasher& hasher) const
{
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            chunks_[r][c]->synced().hash(hasher);
        }
    }
}

int64_t ChunkedWorld::wrappedDistanceSquared(MapPoint a, MapPoint b) const
{
    // Widened to 64 bits before subtracting, so coordinates at opposite ends of int do not
    // overflow.
    int64_t dx = std::abs(static_cast<int64_t>(b.x) - a.x);
    int64_t dy = std::abs(static_cast<int64_t>(b.y) - a.y);
    const int64_t w = width();
    if (wrapX_) {
        dx = std::min(dx, w - dx);
    }
    if (wrapY_) {
        dy = std::min(dy, w - dy);
    }
    // Unsigned so that absurd coordinates wrap instead of overflowing.
    return static_cast<int64_t>(static_cast<uint64_t>(dx) * static_cast<uint64_t>(dx) +
                                static_cast<uint64_t>(dy) * static_cast<uint64_t>(dy));
}

void ChunkedWorld::draw(const Camera& camera, int viewWidth, int viewHeight) const
{
    const float chunkSize = static_cast<float>(Chunk::size);
    // The visible chunk range: with zoom 2, an 800-pixel view and camera.x 300, world x 300 to 700
    // is seen, chunks 1 (floor of 300 / 256) to 3 (ceil of 700 / 256).
    int firstCol = static_cast<int>(std::floor(camera.x / chunkSize));
    int lastCol = static_cast<int>(std::ceil((static_cast<float>(viewWidth) / camera.zoom + camera.x) / chunkSize));
    int firstRow = static_cast<int>(std::floor(camera.y / chunkSize));
    int lastRow = static_cast<int>(std::ceil((static_cast<float>(viewHeight) / camera.zoom + camera.y) / chunkSize));
    // Without view wrapping the range is clamped to the map; with it, indices past either edge
    // stay and are folded below.
    if (!viewWrapX_) {
        firstCol = std::max(firstCol, 0);
        lastCol = std::min(lastCol, cols_ - 1);
    }
    if (!viewWrapY_) {
        firstRow = std::max(firstRow, 0);
        lastRow = std::min(lastRow, rows_ - 1);
    }
    const float side = chunkSize * camera.zoom;
    for (int i = firstRow; i <= lastRow; ++i) {
        // Folds any index into 0 to rows_ - 1, negatives too: with rows_ 3, i = -1 gives -1 % 3 =
        // -1, then 2.
        const int row = ((i % rows_) + rows_) % rows_;
        for (int j = firstCol; j <= lastCol; ++j) {
            const int col = ((j % cols_) + cols_) % cols_;
            SDL_Texture* texture = chunks_[row][col]->display().getTexture(renderer_);
            // Screen y grows downwards, so the rectangle's top edge is computed: with zoom 1,
            // camera.y 0, viewHeight 600 and i = 0, it spans y 343 to 599, the chunk at the bottom
            // of the view. x uses the unfolded j, so a wrapped copy appears past the edge.
            const SDL_FRect target{(chunkSize * static_cast<float>(j) - camera.x) * camera.zoom,
                                   static_cast<float>(viewHeight - 1) -
                                       (chunkSize * static_cast<float>(i) - camera.y) * camera.zoom - side,
                                   side, side};
            SDL_RenderTexture(renderer_, texture, nullptr, &target);
        }
    }
}
