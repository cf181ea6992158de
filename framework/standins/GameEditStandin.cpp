/*
 * Looks at gameEdit on every call, with one lazily built fallback.
 */
#include "framework/standins/GameEditStandin.h"

zkGameEdit* GameEditOrStandin() {
    static zkGameEdit standin;
    return gameEdit != nullptr ? gameEdit : &standin;
}
