#ifndef DATA_GENERATOR_GENERATORMATH_H
#define DATA_GENERATOR_GENERATORMATH_H

// The generator's one circle constant: the pictures, models, animations and
// sounds it writes turn and swing by it.

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

#endif
