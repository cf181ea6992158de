#ifndef DATA_GENERATOR_CHAINLINK_H
#define DATA_GENERATOR_CHAINLINK_H

// The demo chain's link: a double pyramid along z (the shape the chain's
// physics gives each link), centred on its origin, as an ASE text model
// drawn with the vault's metal trim.

#include <cstdint>
#include <vector>

// The file's bytes for a link `length` long and `width` across.
std::vector<uint8_t> MakeChainLinkAse(float length, float width);

#endif
