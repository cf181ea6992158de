#ifndef GAME_GAMESYS_EVENTTHUNK_H
#define GAME_GAMESYS_EVENTTHUNK_H

// Typed event handlers reached through one plain function per handler.
//
// An event handler is a member function whose parameters follow the event's
// format letters (int for `d`, float for `f`, pointers for the others). The
// queue hands every event over as eight machine words; a thunk instantiated
// for one handler turns those words back into the handler's parameters and
// makes an ordinary typed call. Casting every handler to one common
// member-function type and calling it through a register-convention table
// was rejected: that call is undefined behaviour and breaks with the first
// compiler that passes floats differently.
//
// The thunk knows its handler's call shape (the format index: bit 8 + the
// argument count, plus bit i for a float argument i) and refuses an event of
// another shape, so a mismatched table entry is reported, never called.

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

class zkClass;

// The eight argument words of one event.
constexpr int EVENT_MAX_ARGS = 8;
using eventWord_t = intptr_t;

// Calls a handler with the words; false when the event's format index is not
// the handler's call shape.
using eventThunk_t = bool (*)(zkClass* object, unsigned formatIndex, const eventWord_t* words);

// Bit of the format index that records an argument count.
constexpr unsigned EVENT_COUNT_BIT = 8;

template <class... Args>
constexpr unsigned EventShapeOf() {
    static_assert(sizeof...(Args) <= EVENT_MAX_ARGS, "an event handler takes at most eight arguments");
    unsigned shape = 1u << (EVENT_COUNT_BIT + sizeof...(Args));
    unsigned bit = 0;
    ((shape |= (std::is_same_v<std::remove_cvref_t<Args>, float> ? 1u << bit : 0u), bit++), ...);
    return shape;
}

// One word as the parameter type: floats and integers travel in the low 32 bits.
template <class T>
T EventWordAs(eventWord_t word) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, float>) {
        return std::bit_cast<float>(static_cast<uint32_t>(word));
    } else if constexpr (std::is_integral_v<Plain>) {
        return static_cast<Plain>(static_cast<int32_t>(word));
    } else {
        static_assert(std::is_pointer_v<Plain>, "event handler parameters are int, float or pointers");
        return reinterpret_cast<Plain>(word);
    }
}

template <auto Handler>
struct zkEventThunk;

template <class C, class R, class... Args, R (C::*Handler)(Args...)>
struct zkEventThunk<Handler> {
    static constexpr unsigned SHAPE = EventShapeOf<Args...>();

    static bool Call(zkClass* object, unsigned formatIndex, const eventWord_t* words) {
        if (formatIndex != SHAPE) {
            return false;
        }
        Invoke(static_cast<C*>(object), words, std::index_sequence_for<Args...>{});
        return true;
    }

private:
    template <size_t... I>
    static void Invoke(C* target, [[maybe_unused]] const eventWord_t* words, std::index_sequence<I...>) {
        (target->*Handler)(EventWordAs<Args>(words[I])...);
    }
};

#endif
