#ifndef GAME_ENTITY_ENTITYCHANNELS_H
#define GAME_ENTITY_ENTITYCHANNELS_H

// The sound channels of an entity's emitter. A sound started on a channel
// takes the place of the one playing there; channel 0 lets the sound system
// take any free one. The animation channels are the animator's
// (game/anim/AnimTypes.h, ANIMCHANNEL_ALL, _TORSO, _LEGS, ...).

constexpr int SOUND_CHANNEL_ANY = 0;
constexpr int SOUND_CHANNEL_VOICE = 1;
constexpr int SOUND_CHANNEL_VOICE2 = 2;
constexpr int SOUND_CHANNEL_BODY = 3;
constexpr int SOUND_CHANNEL_BODY2 = 4;
constexpr int SOUND_CHANNEL_BODY3 = 5;
constexpr int SOUND_CHANNEL_WEAPON = 6;
constexpr int SOUND_CHANNEL_ITEM = 7;
// The looping idle sound of a piece of scenery or a dispenser (mines, pods,
// vomiters, health basins, item cabinets).
constexpr int SOUND_CHANNEL_IDLE_LOOP = 20;
// Bounce sounds of debris and moveables take the voice to body3 channels in
// turn (1, 2, ..., 5, 1, ...), so that quick bounces overlap.
constexpr int SOUND_CHANNEL_BOUNCE_LAST = SOUND_CHANNEL_BODY3;
constexpr int NextBounceSoundChannel(int channel) {
    const int next = (channel + 1) % (SOUND_CHANNEL_BOUNCE_LAST + 1);
    return next == 0 ? SOUND_CHANNEL_VOICE : next;
}

#endif
