/*
 * Keeps one streaming XXH3 64-bit state for the object's lifetime. If it cannot be allocated,
 * update does nothing and digest returns 0.
 */
#include "XXHashHasher.h"

#include <xxhash.h>

XXHashHasher::XXHashHasher() : state_(XXH3_createState())
{
    if (state_)
        XXH3_64bits_reset(state_);
}

XXHashHasher::~XXHashHasher()
{
    XXH3_freeState(state_);
}

void XXHashHasher::update(const void* data, size_t length)
{
    if (state_)
        XXH3_64bits_update(state_, data, length);
}

uint64_t XXHashHasher::digest()
{
    return state_ ? XXH3_64bits_digest(state_) : 0;
}
