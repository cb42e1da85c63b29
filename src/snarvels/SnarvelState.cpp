/*
 * Feeds a head's fields to the state checksum in a fixed order, so changing the order changes the
 * checksum.
 */
#include "snarvels/SnarvelState.h"

#include "HashFeed.h"

void SnarvelState::hash(IHasher& hasher) const
{
    HashFeed out(hasher);
    out.feed(position.x);
    out.feed(position.y);
    out.feed(velocity.x);
    out.feed(velocity.y);
    out.feed(heading);
    out.feed(bounceCooldown);
    out.feed(controls);
    out.feed(reserved.has_value());
    if (reserved)
        out.feed(*reserved);
}
