#ifndef TESTS_ENGINE_PROCESS_PICTURESCAN_H
#define TESTS_ENGINE_PROCESS_PICTURESCAN_H

// Counts and sums over the pixels of window pictures. A window test reads the
// window many times a second while the program draws beside it, and tests
// every picture it reads: these loops are compiled optimised (the rest of the
// test code is not), so that the test takes little of the machine the program
// needs. Rectangles are corners included from (x0, y0) up to but not
// including (x1, y1), clipped to the picture.

#include <cstddef>
#include <cstdint>

#include "tests/engine/process/XScreen.h"

namespace picturescan {

// How many pixels are within the tolerance of the colour in every channel.
int CountNear(const xPicture_t& picture, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance);
// How many pixels differ by more than the tolerance in a channel between two pictures of one size.
int CountChanged(const xPicture_t& a, const xPicture_t& b, int x0, int y0, int x1, int y1, int tolerance);
// The summed channels of the pixels.
int64_t SumChannels(const xPicture_t& picture, int x0, int y0, int x1, int y1);
// How many pixels' summed channels exceed the sum.
int CountLit(const xPicture_t& picture, int x0, int y0, int x1, int y1, int litSum);
// How many colours (5 bits a channel) the pixels whose summed channels exceed the sum show.
size_t CountLitColours(const xPicture_t& picture, int litSum);

}  // namespace picturescan

#endif
