#ifndef FRAMEWORK_DECL_DECLTABLE_H
#define FRAMEWORK_DECL_DECLTABLE_H

// A table maps a value (0 to 1, wrapping or clamped beyond) to a number by
// lookup with optional linear interpolation. Material expressions and
// particle stages call Lookup while they evaluate, so it allocates nothing.
//
// After a parse `values` holds the numbers of the text and one more copy of
// the first (the wrap entry), which makes the step from the last number back
// to the first smooth in wrap mode.

#include "baselib/containers/List.h"
#include "framework/decl/Decl.h"

class zkLexer;

class zkDeclTable : public zkDecl {
public:
    static constexpr int VALUE_GRANULARITY = 16;

    zkDeclTable() { values.SetGranularity(VALUE_GRANULARITY); }
    ~zkDeclTable() override {}                                      // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4
    size_t MemorySize() const override;                             // 5
    virtual float Lookup(float index) const;                        // 8
    virtual bool ReservedBool9() { return false; }                  // 9

    bool clamp = false;
    bool snap = false;
    zkList<float> values;

private:
    bool ParseNumbers(zkLexer& lexer);
};

#endif
