#ifndef UI_WINVAR_H
#define UI_WINVAR_H

// Window variables: one typed value of a GUI window (a rectangle, a colour,
// a text, a flag), either literal or bound to a key of the GUI's state
// dictionary. A bound variable re-reads the key on Update and writes its
// text form back on every assignment, which is how the game and the
// session talk to the GUI.
//
// Texts are parsed with the C library's rules (atoi, atof, sscanf) on
// purpose: the definition files were written against them ("true" is 0,
// "1,0,0" sets three components and keeps the fourth). Bound vectors are
// read with blanks only, through the dictionary's own readers.
//
// A key name beginning with '*' is indirect: the key used is the text the
// dictionary holds under the rest of the name.

#include <cstddef>
#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "ui/Rectangle.h"

class zkDict;
class zkFile;

class zkMaterial;
class zkWindow;

class zkWinVar {
public:
    zkWinVar();
    virtual ~zkWinVar();                                              // 0

    // Binds to the state key that a "gui::" text names, or takes the
    // text as the literal value.
    virtual void Init(const char* text, zkWindow* owner);            // 1
    // Parses the text into the value; a bound variable writes its text
    // form under its key.
    virtual void Set(const char* text) = 0;                          // 2
    // Re-reads a bound variable from its key; nothing for a literal one
    // or an empty resolved key.
    virtual void Update() = 0;                                        // 3
    // Numeric texts live in rotating buffers: copy what you keep.
    virtual const char* GetText() = 0;                                // 4
    virtual int MemorySize() const;                                   // 5
    // One flag byte, then the value bytes.
    virtual void WriteToSaveGame(zkFile* f);                          // 6
    // False when the file ends early or holds a text longer than what is
    // left of it; the variable then keeps what was read so far.
    virtual bool ReadFromSaveGame(zkFile* f);                         // 7
    virtual float AsFloat() const = 0;                                // 8

    zkWinVar(const zkWinVar&) = delete;
    zkWinVar& operator=(const zkWinVar&) = delete;

    // Binds to dict under key (unbinds with a null dictionary); the name
    // becomes a copy of key, or none for a null key.
    void SetBinding(zkDict* dict, const char* key);
    // Binds every variable to the key that its present text names.
    static void BindListToDict(zkList<zkWinVar*>& vars, zkDict* dict);
    static void UpdateList(zkList<zkWinVar*>& vars);

    // The key in use: the name, or for a '*' name the text under the rest
    // ("" when that key is missing).
    const char* ResolvedKey() const;
    const char* GetName() const { return name != nullptr ? name : ""; }
    // Sets the name without binding (variables made by the definition reader).
    void SetName(const char* newName);
    bool IsBound() const { return boundDict != nullptr; }
    zkDict* GetBoundDict() const { return boundDict; }
    bool IsExprDriven() const { return exprDriven; }
    void SetExprDriven(bool driven) { exprDriven = driven; }

protected:
    // Writes text under the resolved key when bound.
    void WriteBound(const char* text) const;
    // Writes the value's text under the resolved key when bound; an unbound
    // variable's text is not made, as nobody reads it.
    void WriteBoundText();
    // The subclass's first read after a binding Init: also done for an
    // empty resolved key.
    virtual void ReadBound() = 0;
    bool ReadExactly(zkFile* f, void* buffer, int length);
    // A concrete variable's record size plus its key name.
    int RecordMemorySize(size_t recordSize) const;

    zkDict* boundDict = nullptr;  // 8: not owned
    char* name = nullptr;         // 8: owned copy
    bool exprDriven = true;       // 1: expression registers may write the value
};

class zkWinBool : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return data ? 1.0f : 0.0f; }

    zkWinBool& operator=(bool value);
    operator bool() const { return data; }

protected:
    void ReadBound() override;

private:
    bool data = false;
};

class zkWinInt : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    // Integers have no float view in expressions.
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return 0.0f; }

    zkWinInt& operator=(int value);
    operator int() const { return data; }

protected:
    void ReadBound() override;

private:
    int32_t data = 0;
};

class zkWinFloat : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return data; }

    zkWinFloat& operator=(float value);
    operator float() const { return data; }

protected:
    void ReadBound() override;

private:
    float data = 0.0f;
};

// A view of one float owned by another variable: the component views of a
// window's colours. It saves nothing; its owner does.
class zkWinFloatPtr : public zkWinVar {
public:
    void Init(const char* text, zkWindow* owner) override;
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return target != nullptr ? *target : 0.0f; }

    void Attach(float* newTarget, zkWinVar* newOwner) {
        target = newTarget;
        owner = newOwner;
    }
    zkWinFloatPtr& operator=(float value);
    zkWinVar* GetOwner() const { return owner; }

protected:
    void ReadBound() override;

private:
    float* target = nullptr;    // not owned
    zkWinVar* owner = nullptr;  // not owned
};

class zkWinVec2 : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return data.x; }

    zkWinVec2& operator=(const zkVec2& value);
    const zkVec2& Value() const { return data; }
    // Sets the value without writing a bound key.
    void Zero() { data.Zero(); }

protected:
    void ReadBound() override;

private:
    zkVec2 data{0.0f, 0.0f};
};

class zkWinVec4 : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return data.x; }

    zkWinVec4& operator=(const zkVec4& value);
    // All four components 0, written to a bound key like any assignment.
    void Zero();
    const zkVec4& Value() const { return data; }
    // Component storage for the float views.
    float* Component(int index) { return &data[index]; }

protected:
    void ReadBound() override;

private:
    zkVec4 data{0.0f, 0.0f, 0.0f, 0.0f};
};

class zkWinRectangle : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    int MemorySize() const override { return RecordMemorySize(sizeof(*this)); }
    float AsFloat() const override { return data.x; }

    zkWinRectangle& operator=(const zkRectangle& value);
    const zkRectangle& Value() const { return data; }

protected:
    void ReadBound() override;

private:
    zkRectangle data;
};

class zkWinStr : public zkWinVar {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override { return data.c_str(); }
    int MemorySize() const override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;
    float AsFloat() const override { return data.Length() > 0 ? 1.0f : 0.0f; }

    zkWinStr& operator=(const char* value);
    const zkStr& Value() const { return data; }
    int Length() const { return data.Length(); }

protected:
    void ReadBound() override;
    // Reads a length-prefixed text bounded by the bytes left in the file.
    bool ReadSavedText(zkFile* f, zkStr& out);
    // The text's heap block; 0 while it fits the inline buffer.
    static int TextHeapSize(const zkStr& text);

    zkStr data;
};

// A material name. The name is kept apart from the inherited text, which
// only a binding Init fills; so the float view of a literal background is
// always 0. The material is looked up as soon as the name changes, into the
// window's material pointer once the window attached it.
class zkWinBackground : public zkWinStr {
public:
    void Set(const char* text) override;
    void Update() override;
    const char* GetText() override { return materialName.c_str(); }
    int MemorySize() const override;
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkFile* f) override;

    zkWinBackground& operator=(const char* value);
    const zkStr& MaterialName() const { return materialName; }
    void SetMaterialSlot(const zkMaterial** slot) { materialSlot = slot; }

protected:
    void ReadBound() override;

private:
    void RefreshMaterial();

    zkStr materialName;
    const zkMaterial** materialSlot = nullptr;  // the window's material pointer; not owned
};

#endif
